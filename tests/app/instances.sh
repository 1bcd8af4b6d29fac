#!/usr/bin/env bash
# Whole programs under Wine: a second start of the same configuration raises the first instance,
# writes nothing and ends with exit code 0; a program with another configured caption runs beside it.
set -euo pipefail

wine_run() { "$BRISKO_WINE_RUN" --prefix "$BRISKO_WINEPREFIX" "$@"; }
tool() { wine_run "$BRISKO_BUILD/tests/app/apptool.exe" "$@"; }
program=$BRISKO_BUILD/app/QX_Brisko.exe
make_qconfig=$BRISKO_BUILD/data/host/make_qconfig

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An installation folder with its own caption and the option "start with Windows" stored.
install() {
  local dir=$1 caption=$2
  mkdir -p "$dir/BRKData/Language"
  cp "$program" "$dir/"
  printf 'Model=ALL\r\nMainFormCaption=%s\r\n' "$caption" >"$dir.txt"
  "$make_qconfig" "$dir.txt" "$dir/BRKData/qconfig.inis"
  printf '[Option]\r\nStartupWithWindows=1\r\n' >"$dir/BRKData/Setting.txt"
}

# Names, sizes, modification times and contents of a data folder.
snapshot() {
  (cd "$1/BRKData" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec sha1sum {} + | sort)
}

# The Run value as the program writes it for a folder: the quoted launcher path, in the program's
# view of the Linux folder (the drive Z:).
run_value_of() {
  local windows=${1//\//\\}
  printf '"Z:%s\\QX_BRKTray.exe"' "$windows"
}

# The first program lives in a folder whose Windows path, with its trailing backslash, is 200
# characters long.
captionA="Brisko instance A"
captionB="Brisko instance B"
long=$(printf 'f%.0s' $(seq 1 $((197 - ${#work} - 1))))
dirA=$work/$long
dirB=$work/B
install "$dirA" "$captionA"
install "$dirB" "$captionB"
[ ${#dirA} -eq 197 ] || fail "the long folder is ${#dirA} characters"
tool runkey || fail "the 32-bit Run key cannot be created"
tool delrunvalue || true

wine_run "$dirA/QX_Brisko.exe" &
pids+=($!)
pidA=$!
tool wait TMainForm "$captionA" 60 || fail "the first instance shows no window"
# The start-up of the first instance wrote the three files and the Run value.
value=$(tool runvalue | tr -d '\r') || fail "the first instance did not write the Run value"
[ "$value" = "$(run_value_of "$dirA")" ] || fail "the Run value is $value"
for f in Setting.txt Host.txt Device.txt; do
  [ -f "$dirA/BRKData/$f" ] || fail "the first instance did not write $f"
done

# Minimise the first instance to its icon, then start the same installation again.
tool send TMainForm "$captionA" 0x112 0xF020 || fail "cannot minimise the first instance"
tool expect TApplication "$captionA" iconic=1 60 || fail "the first instance is not minimised"
tool delrunvalue
before=$(snapshot "$dirA")
sleep 1.1 # a rewrite would show in the modification times

set +e
timeout 60 "$BRISKO_WINE_RUN" --prefix "$BRISKO_WINEPREFIX" "$dirA/QX_Brisko.exe"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "the second start ended with exit code $rc"
[ "$(snapshot "$dirA")" = "$before" ] || fail "the second start changed the data folder"
if tool runvalue >/dev/null; then fail "the second start wrote the Run value"; fi
kill -0 "$pidA" 2>/dev/null || fail "the first instance has ended"
tool wait TMainForm "$captionA" 60 || fail "the first instance was not restored"
tool expect TApplication "$captionA" iconic=0 60 || fail "the first instance is still minimised"
tool expect TMainForm "$captionA" visible=1 60 || fail "the first instance's window is hidden"
tool expect TMainForm "$captionA" foreground=1 60 || fail "the first instance's window is not in the foreground"

# Another caption is another mutex: both programs run side by side.
wine_run "$dirB/QX_Brisko.exe" &
pids+=($!)
pidB=$!
tool wait TMainForm "$captionB" 60 || fail "the program with the other caption shows no window"
# Its start wrote the Run value again, now with the launcher of its own folder.
value=$(tool runvalue | tr -d '\r') || fail "the other program did not write the Run value"
[ "$value" = "$(run_value_of "$dirB")" ] || fail "the Run value is $value"
kill -0 "$pidA" 2>/dev/null || fail "the first program has ended"
tool wait TMainForm "$captionA" 60 || fail "the first program's window has gone"

tool foreground TMainForm "$captionB" || true
tool expect TMainForm "$captionA" foreground=0 60 || fail "the other program did not come to the front"

# With the other program in front, a further start brings the first back to the top and ends the same way.
set +e
timeout 60 "$BRISKO_WINE_RUN" --prefix "$BRISKO_WINEPREFIX" "$dirA/QX_Brisko.exe"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "the third start ended with exit code $rc"
tool expect TMainForm "$captionA" foreground=1 60 || fail "the first instance's window is not in the foreground"

# Both close on WM_CLOSE, save and end with exit code 0.
rm -f "$dirA/BRKData/Setting.txt" "$dirB/BRKData/Setting.txt"
tool post TMainForm "$captionA" 0x10 0
tool post TMainForm "$captionB" 0x10 0
for pid in "$pidA" "$pidB"; do
  set +e
  timeout 60 tail --pid="$pid" -f /dev/null
  wait "$pid"
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "a program ended with exit code $rc"
done
for dir in "$dirA" "$dirB"; do
  [ -f "$dir/BRKData/Setting.txt" ] || fail "the program in $dir did not save on closing"
done
tool delrunvalue || true
echo "PASS"
