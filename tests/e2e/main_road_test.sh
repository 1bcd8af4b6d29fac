#!/usr/bin/env bash
# The main road of the program, whole, under wine64: the enclosure is found, its button backs the
# host folder up (once per press, again while held only after the copy window has closed, and
# then nothing that is unchanged), a ticked backup folder is restored into the emptied host
# folder, and a removed enclosure empties the drive box and is no longer polled.
# No message box may show on this road; any that does is reported and answered.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_program_folder
enclosure_q919 1
mkdir -p "$prefix"
start_prefix

# The host folder: nested files of several sizes and times.
src=$prefix/drive_c/brisko-src
mkdir -p "$src/photos/2024"
printf 'notes\r\n' >"$src/notes.txt"
head -c 300000 /dev/urandom >"$src/photos/2024/beach.jpg"
head -c 7000000 /dev/urandom >"$src/photos/big.bin"
touch -d '2021-03-04 05:06:07' "$src/notes.txt"
touch -d '2019-12-31 23:59:58' "$src/photos/2024/beach.jpg"
write_path_list "$app/BRKData/Host.txt" 1 'C:\brisko-src\'
backup=$usb/Backup/C/brisko-src

# Every file of the host folder has its copy below the backup folder with its size and time.
same_files() {
  local from=$1 to=$2 f
  local count=0
  while IFS= read -r f; do
    count=$((count + 1))
    [ -f "$to/$f" ] || { fail "$3: $f is missing"; continue; }
    cmp -s "$from/$f" "$to/$f" || fail "$3: $f differs"
    [ "$(stat -c %s "$from/$f")" = "$(stat -c %s "$to/$f")" ] || fail "$3: $f has another size"
    [ "$(stat -c %Y "$from/$f")" = "$(stat -c %Y "$to/$f")" ] || fail "$3: $f has another time"
  done < <(cd "$from" && find . -type f | sed 's|^\./||' | sort)
  [ "$count" -gt 0 ] || fail "$3: no files in $from"
}
inodes() { (cd "$backup" && find . -type f -printf '%P %i %T@\n' | sort); }

# Start: the drive box lists the enclosure's letter, the status reads found.
start_program || finish
until_state status "Disk has been found." 20 || fail "status: '$(state status)'"
[ "$(state drives)" = 'E:\' ] || fail "drive box: '$(state drives)'"
[ "$(state selected)" = 0 ] || fail "drive box selection: '$(state selected)'"
[ "$(state Backup)" = enabled ] || fail "Backup is not enabled"
requests_now
until_requests 3 20 || fail "the button is not polled"

# A press: one backup, the copy window closes by itself.
enclosure_q919 0
until_jobs_shown 1 30 || fail "a press started no backup: $(seen)"
enclosure_q919 1
until_job_ended 1 120 || fail "the copy window did not close by itself: $(seen)"
[ "$(job_status 1)" = "Backup has finished." ] || fail "the backup did not finish: $(seen)"
same_files "$src" "$backup" "backup"
until_state devicelist "-" 10 || fail "backup-folder list: '$(state devicelist)'"
listed=$(read_path_list "$app/BRKData/Device.txt")
[ "$listed" = '0 E:\Backup\C\brisko-src\' ] || fail "Device.txt lists '$listed'"
# The released button is polled again and starts nothing.
requests_now
until_requests 3 20 || fail "the button is not polled after the backup"
[ "$(jobs_shown)" = 1 ] || fail "a released button started another backup: $(seen)"

# Held down: the next backup starts only once the window has closed, and copies only what changed.
before=$(inodes)
printf 'notes, changed\r\n' >"$src/notes.txt"
enclosure_q919 0
until_jobs_shown 2 30 || fail "a held button started no backup: $(seen)"
until_job_ended 2 120 || fail "the copy window did not close by itself: $(seen)"
until_jobs_shown 3 30 || fail "a button still held started no next backup after the window closed: $(seen)"
enclosure_q919 1
until_job_ended 3 120 || fail "the copy window did not close by itself: $(seen)"
same_files "$src" "$backup" "incremental backup"
after=$(inodes)
diff <(echo "$before" | grep -v '^notes.txt ') <(echo "$after" | grep -v '^notes.txt ') >/dev/null ||
  fail "unchanged files were copied again: $(diff <(echo "$before") <(echo "$after"))"
[ "$(echo "$before" | grep '^notes.txt ')" != "$(echo "$after" | grep '^notes.txt ')" ] ||
  fail "the changed file was not copied"
requests_now
until_requests 3 20 || fail "the button is not polled after the backups"
[ "$(jobs_shown)" = 3 ] || fail "a released button started another backup: $(seen)"

# Tick the backup folder and restore into the emptied host folder.
cp -a "$src" "$work/expected"
rm -rf "${src:?}"/*
probe tick "$caption" 0 || fail "cannot tick the backup folder"
until_state devicelist "x" 10 || fail "backup-folder list after ticking: '$(state devicelist)'"
until_state Restore enabled 10 || fail "Restore is not enabled"
probe click "$caption" Restore || fail "cannot click Restore"
until_jobs_shown 4 30 || fail "Restore started no job: $(seen)"
until_job_ended 4 120 || fail "the copy window did not close by itself after the restore: $(seen)"
[ "$(job_status 4)" = "Restore has finished." ] || fail "the restore did not finish: $(seen)"
same_files "$work/expected" "$src" "restore"
check_no_boxes

# The enclosure is pulled out: the drive box empties, Backup is disabled, nothing is polled.
no_enclosure
probe devicechange "$caption" 7 || fail "cannot send the device change"
until_state drives "" 10 || fail "drive box after removal: '$(state drives)'"
[ "$(state status)" = "Disk is not found." ] || fail "status after removal: '$(state status)'"
[ "$(state Backup)" = disabled ] || fail "Backup is enabled without an enclosure"
# Nothing to wait for: a poll would show within a few of its 300 ms intervals.
requests_now
sleep 2
[ "$(request_count)" -eq "$requests_taken" ] || fail "the poll sent requests without an enclosure"

check_no_boxes
stop_program
finish
