#!/usr/bin/env bash
# The tray launcher with the real main program, under wine64: it starts the main program from its
# own folder whatever the current folder and its arguments, starts nothing from a folder without
# it, and a main program started through it a second time hands over to the first and ends.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
launcher=$build/tray/QX_BRKTray.exe

make_program_folder
start_prefix
enclosure_q919 1
cp "$launcher" "$app/QX_BRKTray.exe"
# The current folder holds a main program of another caption: it must never start.
mkdir -p "$work/elsewhere/BRKData" "$work/alone"
cp "$sim_program" "$work/elsewhere/QX_Brisko.exe"
printf 'MainFormCaption=Brisko elsewhere\r\n' >"$work/elsewhere.txt"
"$make_qconfig" "$work/elsewhere.txt" "$work/elsewhere/BRKData/qconfig.inis"
cp "$launcher" "$work/alone/QX_BRKTray.exe"

launch() { (cd "$1" && "$run" --prefix "$prefix" "$2" "${@:3}" >/dev/null 2>&1); }
count_processes() { probe processes QX_Brisko.exe; }
until_processes() {
  local deadline=$((SECONDS + $2))
  while [ "$(count_processes)" != "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# Started with an argument from another folder: the main program of the launcher's folder runs.
launch "$work/elsewhere" "$app/QX_BRKTray.exe" min
rc=$?
[ "$rc" -eq 0 ] || fail "the launcher ended with exit code $rc"
probe wait "$caption" 60 || fail "the main program beside the launcher did not start"
program_pid=$(pgrep -f 'app\\QX_Brisko.exe|app/QX_Brisko.exe' | head -1)
until_state status "Disk has been found." 20 || fail "the started program found no enclosure: '$(state status)'"
[ "$(probe windows "Brisko elsewhere")" = 0 ] || fail "the current folder's main program started"

# A launcher without the main program beside it starts nothing and ends with 0.
launch "$work/elsewhere" "$work/alone/QX_BRKTray.exe"
rc=$?
[ "$rc" -eq 0 ] || fail "the lone launcher ended with exit code $rc"
# What the launcher starts exists by the time it has ended.
[ "$(count_processes)" = 1 ] || fail "the lone launcher started a main program"
[ "$(probe windows "Brisko elsewhere")" = 0 ] || fail "the lone launcher started the current folder's program"

# Through the launcher again: the second main program hands over to the first, writes nothing, ends.
# To the nanosecond, so that a rewrite shows however soon it comes.
stamps() { stat -c '%n %y %s' "$app"/BRKData/*.txt 2>/dev/null; }
before=$(stamps)
launch "$work/elsewhere" "$app/QX_BRKTray.exe"
rc=$?
[ "$rc" -eq 0 ] || fail "the second launch ended with exit code $rc"
# It was started before the launcher ended, so it shows at once unless it has ended already.
until_processes 2 2 || echo "note: the second main program ended before it was seen"
until_processes 1 30 || fail "the second main program did not end"
[ "$(probe windows "$caption")" = 1 ] || fail "main windows: $(probe windows "$caption")"
[ "$(stamps)" = "$before" ] || fail "the second main program wrote data files"
[ "$(state main)" = shown ] || fail "the first main program's window is not shown"

check_no_boxes
probe close "$caption" >/dev/null
until_processes 0 20 || fail "the main program did not end after its close box"
program_pid=
finish
