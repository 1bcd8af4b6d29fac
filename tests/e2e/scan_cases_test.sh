#!/usr/bin/env bash
# The enclosure's model, firmware patterns and button reading, through the whole program under
# wine64: each configuration is the program's own configuration file, each enclosure the simulated
# one, and the result what the main window shows (the drive box, the status) and whether the
# button starts a backup.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_program_folder
no_enclosure
mkdir -p "$prefix" "$work/usb-b"
export WINE_DRIVE_F=$work/usb-b
start_prefix
src=$prefix/drive_c/brisko-src
mkdir -p "$src"
printf 'one file\r\n' >"$src/file.txt"
write_path_list "$app/BRKData/Host.txt" 1 'C:\brisko-src\'

serial_path() { printf '\\\\?\\usbstor#disk&ven_qx&prod_bridge_disk&rev_0100#%08d&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}' "$1"; }
# disk <serial> <chip> <key = value lines...>: a bridge disk that enumerates (its status word answers)
# and answers its chip information; the lines given come after and override these.
disk() {
  local serial=$1 chip=$2
  shift 2
  printf '%s\n' "[disk]" "path = $(serial_path "$serial")" "chip = $chip" "status = 0" "firmware = 1 0 0 0" "$@"
}
volume() { printf '%s\n' "[volume]" "letter = $1" "disk = $2"; }
# enclosures <lines...>: the whole simulated world.
enclosures() {
  { echo "windows = C:\\windows"; printf '%s\n' "$@"; } >"$enclosure.new"
  mv -f "$enclosure.new" "$enclosure"
}
# A page reply: "QX" (or the signature given), byte 11 and byte 20.
page() { printf 'pagedf = hex 00 DF 00 11 %s 00 00 00 00 00 %02X 00 00 00 00 00 00 00 00 %02X' "${3:-51 58}" "$1" "$2"; }

rescan() { probe devicechange "$caption" 7 >/dev/null; }
expect_scan() { # expect_scan <name> <drives> <selected> <status>
  local report
  report=$(probe state "$caption")
  field() { echo "$report" | sed -n "s/^$1=//p"; }
  [ "$(field drives)" = "$2" ] || fail "$1: drive box '$(field drives)', expected '$2'"
  [ "$(field selected)" = "$3" ] || fail "$1: selection $(field selected), expected $3"
  [ "$(field status)" = "$4" ] || fail "$1: status '$(field status)', expected '$4'"
}
found="Disk has been found."
not_found="Disk is not found."

with_config() { stop_program_if_running; write_config "$@"; start_program; }
stop_program_if_running() { [ -n "$program_pid" ] && stop_program; return 0; }

# ---- Models and patterns --------------------------------------------------------------------
with_config "Model=ALL" "BtnGpioVisitGapMilSec=0"
enclosures "$(disk 1 q949 "firmware = 1 2 3 4")" "$(volume E 1)"
rescan
expect_scan "ALL, chip 14" 'E:\' 0 "$found"

with_config "Model=946" "BtnGpioVisitGapMilSec=0"
enclosures "$(disk 1 q946 "firmware = 1 2 3 4")" "$(volume E 1)"
rescan
expect_scan "946 against chip 19" "" -1 "$not_found"
enclosures "$(disk 1 q949 "firmware = 1 2 3 4")" "$(volume E 1)"
rescan
expect_scan "946 against chip 14" 'E:\' 0 "$found"

with_config "Model=949" "FwVer0=0#" "BtnGpioVisitGapMilSec=0"
# firmware_case <pattern name> <byte 12> <accepted: yes|no>
firmware_case() {
  enclosures "$(disk 1 q949 "firmware = $2 0 0 0")" "$(volume E 1)"
  rescan
  if [ "$3" = yes ]; then
    expect_scan "$1 against $2" 'E:\' 0 "$found"
  else
    expect_scan "$1 against $2" "" -1 "$not_found"
  fi
}
firmware_case 0# 5 yes
firmware_case 0# 9 yes
firmware_case 0# 10 no
firmware_case 0# 120 no

with_config "Model=949" "FwVer0=12#" "BtnGpioVisitGapMilSec=0"
firmware_case 12# 12 no
firmware_case 12# 120 yes
firmware_case 12# 129 yes
firmware_case 12# 130 no

with_config "Model=949" "FwVer4=1" "BtnGpioVisitGapMilSec=0"
enclosures "$(disk 1 q949 "firmware = 0 0 0 0")" "$(volume E 1)"
rescan
expect_scan "FwVer4 1" "" -1 "$not_found"

# Two fitting disks, the second failing its chip information read: its letters are not listed and
# nothing is selected.
with_config "Model=949" "BtnGpioVisitGapMilSec=0"
enclosures "$(disk 1 q949 "firmware = 1 2 3 4")" "$(volume E 1)" "$(disk 2 q949 "chipinfo = fail")" "$(volume F 2)"
rescan
expect_scan "second disk's chip information fails" 'E:\' -1 "$not_found"
[ "$(state Backup)" = disabled ] || fail "Backup is enabled without a selected drive"
stop_program

# ---- The button ------------------------------------------------------------------------------
# press_case <name> <pressed: yes|no> <config...> -- <enclosure lines...>
press_case() {
  local name=$1 pressed=$2
  shift 2
  local config=()
  while [ "$1" != -- ]; do config+=("$1"); shift; done
  shift
  stop_program_if_running
  enclosures "$@"
  # A button that reads as pressed starts its backups as soon as the program has found the enclosure.
  local before
  before=$(jobs_shown)
  with_config "Model=ALL" "BtnGpioVisitGapMilSec=200" "${config[@]}"
  until_state status "$found" 30 || fail "$name: the enclosure was not found"
  if [ "$pressed" = yes ]; then
    until_jobs_shown $((before + 1)) 30 || fail "$name: no backup started: $(seen)"
    enclosures # pulled out: nothing reads as pressed any more
    until_no_job 60 || fail "$name: the copy window did not close: $(seen)"
  else
    # A few polls, any of which would have started a backup at once.
    requests_now
    until_requests 3 30 || fail "$name: the button was not polled"
    [ "$(jobs_shown)" = "$before" ] && [ "$(state copywindow)" = hidden ] || fail "$name: a backup started: $(seen)"
  fi
}
press_case "pin 9, active low, bit 9 clear" yes "BtnGpioNumber=9" "BtnGpioHighActive=0" -- \
  "$(disk 1 q919 "pin9 = 0")" "$(volume E 1)"
press_case "pin 9, active low, bit 9 set" no "BtnGpioNumber=9" "BtnGpioHighActive=0" -- \
  "$(disk 1 q919 "pin9 = 1")" "$(volume E 1)"
press_case "pin 40 reads bit 8" yes "BtnGpioNumber=40" "BtnGpioHighActive=1" -- \
  "$(disk 1 q919 "pin8 = 1")" "$(volume E 1)"
press_case "pin 40, bit 8 clear" no "BtnGpioNumber=40" "BtnGpioHighActive=1" -- \
  "$(disk 1 q919 "status = 0xFEFF")" "$(volume E 1)"
press_case "pin 16, active low: always pressed" yes "BtnGpioNumber=16" "BtnGpioHighActive=0" -- \
  "$(disk 1 q919 "status = 0xFFFF")" "$(volume E 1)"
press_case "page, active high, byte 20" yes "BtnGpioHighActive=1" -- \
  "$(disk 1 q949 "$(page 0 1)")" "$(volume E 1)"
press_case "page, active high, byte 11 only" no "BtnGpioHighActive=1" -- \
  "$(disk 1 q949 "$(page 1 0)")" "$(volume E 1)"
press_case "page, active low, byte 11" yes "BtnGpioHighActive=0" -- \
  "$(disk 1 q949 "$(page 1 0)")" "$(volume E 1)"
press_case "page without QX" no "BtnGpioHighActive=1" -- \
  "$(disk 1 q949 "$(page 1 1 "51 59")")" "$(volume E 1)"

# Two enclosures A and B: the drive box lists A then B, the poll reads B, a press backs up to A.
press_case "A's button" no "BtnGpioHighActive=1" -- \
  "$(disk 1 q949 "button = 1")" "$(volume E 1)" "$(disk 2 q949 "button = 0")" "$(volume F 2)"
expect_scan "two enclosures" 'E:\ F:\' 0 "$found"
rm -rf "$usb/Backup"
press_case "B's button" yes "BtnGpioHighActive=1" -- \
  "$(disk 1 q949 "button = 0")" "$(volume E 1)" "$(disk 2 q949 "button = 1")" "$(volume F 2)"
[ -f "$usb/Backup/C/brisko-src/file.txt" ] || fail "B's press did not back up to A's drive"
[ ! -e "$work/usb-b/Backup" ] || fail "B's press backed up to B's drive"

check_no_boxes
stop_program
finish
