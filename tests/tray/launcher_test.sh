#!/usr/bin/env bash
# The launcher starts QX_Brisko.exe from its own folder (not the current one), passes it no
# arguments whatever it was given, shows no window and ends with exit code 0, also where the main
# program is missing.
set -uo pipefail
run=${BRISKO_WINE_RUN:?}
prefix=${BRISKO_WINEPREFIX:?}
build=${BRISKO_BUILD:?}
launcher=$build/tray/QX_BRKTray.exe
standin=$build/tests/tray/tray_standin.exe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to 60 s for the stand-in's note (the launcher does not wait for what it starts).
wait_for() { for _ in $(seq 600); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }

# Case: installed beside the main program, started with an argument from another folder that also
# holds a QX_Brisko.exe.
mkdir -p "$work/app" "$work/elsewhere" "$work/alone"
cp "$launcher" "$work/app/QX_BRKTray.exe"
cp "$standin" "$work/app/QX_Brisko.exe"
cp "$standin" "$work/elsewhere/QX_Brisko.exe"
(cd "$work/elsewhere" && "$run" --prefix "$prefix" "$work/app/QX_BRKTray.exe" min)
rc=$?
[ "$rc" -eq 0 ] || fail "beside the main program: exit code $rc, expected 0"
if wait_for "$work/app/started.txt"; then
  note=$(tr -d '\r' <"$work/app/started.txt")
  echo "$note"
  echo "$note" | grep -q '^program=.*\\app\\QX_Brisko.exe$' || fail "started a program other than app\\QX_Brisko.exe"
  args=$(echo "$note" | sed -n 's/^commandline=//p' | sed 's/^"[^"]*"//; s/^[^" ][^ ]*//')
  [ -z "${args// /}" ] || fail "the main program got arguments: '$args'"
  echo "$note" | grep -q '^launcherwindow=0$' || fail "a launcher window was visible"
else
  fail "the main program beside the launcher was not started"
fi
[ ! -e "$work/elsewhere/started.txt" ] || fail "started the QX_Brisko.exe of the current folder"

# Case: a launcher copied into a folder without the main program starts nothing and ends with 0.
cp "$launcher" "$work/alone/QX_BRKTray.exe"
rm -f "$work/elsewhere/started.txt"
(cd "$work/elsewhere" && "$run" --prefix "$prefix" "$work/alone/QX_BRKTray.exe")
rc=$?
[ "$rc" -eq 0 ] || fail "alone: exit code $rc, expected 0"
sleep 2
[ ! -e "$work/elsewhere/started.txt" ] || fail "alone: started the QX_Brisko.exe of the current folder"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
