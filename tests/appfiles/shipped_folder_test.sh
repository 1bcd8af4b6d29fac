#!/usr/bin/env bash
# The main program started from a folder that holds the data folder as it ships: its window takes
# the caption of the stored device configuration and the texts of the stored language, the end of
# its start-up writes back the very default settings it was given, and a close ends it with 0.
set -uo pipefail
run=${BRISKO_WINE_RUN:?}
build=${BRISKO_BUILD:?}
program=$build/app/QX_Brisko.exe
data=$build/data/BRKData
probe=$build/tests/appfiles/window_probe.exe
# A prefix of its own: programs of other tests in the shared one may hold the default caption's
# single-instance mutex.
prefix=$build/tests/appfiles/wineprefix-shipped

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Prints the texts of the window titled "Zorvik Brisko" once it shows (up to 60 s).
window_texts() {
  local out
  for _ in $(seq 240); do
    if out=$("$run" --prefix "$prefix" "$probe" "Zorvik Brisko" 2>/dev/null); then
      echo "$out" | tr -d '\r'
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# One case: $1 name, $2 the Language line of Setting.txt, then texts the window must show.
run_case() {
  local name=$1 language=$2
  shift 2
  local folder=$work/$name
  mkdir -p "$folder"
  cp "$program" "$folder/QX_Brisko.exe"
  cp -r "$data" "$folder/BRKData"
  sed -i "s/^Language=0\r\$/$language\r/" "$folder/BRKData/Setting.txt"
  cp "$folder/BRKData/Setting.txt" "$work/$name.expected"

  "$run" --prefix "$prefix" "$folder/QX_Brisko.exe" >/dev/null 2>&1 &
  pid=$!
  # The end of the start-up, after the language, saves all three files.
  for _ in $(seq 600); do [ -e "$folder/BRKData/Device.txt" ] && break; sleep 0.1; done
  local texts
  if ! texts=$(window_texts); then
    fail "$name: no window titled Zorvik Brisko"
    return
  fi
  for text in "$@"; do
    echo "$texts" | grep -qxF "text=$text" || fail "$name: the window shows no '$text'"
  done
  cmp -s "$work/$name.expected" "$folder/BRKData/Setting.txt" || fail "$name: Setting.txt changed at start-up"
  for list in Host Device; do
    printf '\377\376' | cmp -s - "$folder/BRKData/$list.txt" || fail "$name: $list.txt is not an empty list"
  done

  "$run" --prefix "$prefix" "$probe" "Zorvik Brisko" close >/dev/null 2>&1
  local ended=
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  if [ -z "$ended" ]; then
    fail "$name: still running 60 s after the close"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid"
  local rc=$?
  pid=
  [ -n "$ended" ] && [ "$rc" -ne 0 ] && fail "$name: exit code $rc after the close, expected 0"
  cmp -s "$work/$name.expected" "$folder/BRKData/Setting.txt" || fail "$name: Setting.txt changed by the close"
  echo "$name: done"
}

# Start the prefix's services once, before two programs of it start side by side.
"$run" --prefix "$prefix" cmd.exe /c exit >/dev/null 2>&1 </dev/null

run_case English "Language=0" "Zorvik Brisko" "Backup" "Restore" "Add" "Delete" "Disk is not found."
run_case German "Language=5" "Zorvik Brisko" "Sichern" "Wiederherstellen" "Hinzufügen" "Entfernen" \
  "Kein Laufwerk gefunden."
run_case Russian "Language=4" "Копировать" "Восстановить" "Добавить"

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
