# Shared steps of the whole-program scripts: a Wine prefix of the script's own, the program folder
# with the test variant of the main program and its data folder, the simulated enclosure's file,
# and the helper that looks at the running program. Sourced, after BRISKO_* are set.
run=${BRISKO_WINE_RUN:?}
build=${BRISKO_BUILD:?}
source_dir=${BRISKO_SOURCE:?}
sim_program=$build/tests/e2e/QX_Brisko_sim.exe
probe_program=$build/tests/e2e/e2e_probe.exe
make_qconfig=$build/data/host/make_qconfig
data_dir=$build/data/BRKData

work=$(mktemp -d "${TMPDIR:-/tmp}/brisko-e2e.XXXXXX")
prefix=$work/prefix
app=$work/app        # the program folder
usb=${usb:-$work/usb} # the enclosure's volume, drive E:
enclosure=$work/enclosure.txt
export BRISKO_ENCLOSURE="Z:${enclosure//\//\\}"
export BRISKO_REQUEST_LOG="Z:${work//\//\\}\\requests.log"
requests=$work/requests.log
export WINE_DRIVE_E=$usb
export WINE_RUN_LINGER=60
caption=${caption:-Brisko e2e}
failures=0
program_pid=

copy_log=$work/copywindow.log # what the copy window showed, as the watcher saw it
watcher_pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    probe close "$caption" >/dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

probe() { "$run" --prefix "$prefix" "$probe_program" "$@" 2>/dev/null | tr -d '\r'; }

# The Windows path of a Linux path (drive Z: is the root of the file system).
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# The device configuration in plain text, scrambled into the program's data folder.
write_config() {
  printf '%s\r\n' "$@" "MainFormCaption=$caption" >"$work/qconfig.txt"
  "$make_qconfig" "$work/qconfig.txt" "$app/BRKData/qconfig.inis"
}

# A path-list file: UTF-16 with byte-order mark, per entry its check mark and its path.
write_path_list() {
  local file=$1
  shift
  local text=""
  while [ $# -gt 0 ]; do text+="$1"$'\n'"$2"$'\n'; shift 2; done
  { printf '\xff\xfe'; printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE; } >"$file"
}

# The entries of a path-list file as "<mark> <path>" lines.
read_path_list() { tail -c +3 "$1" | iconv -f UTF-16LE -t UTF-8 | paste -d' ' - -; }

# Rewrites the enclosure's file at once (the program may read it at any moment).
write_enclosure() {
  printf '%s\n' "$@" >"$enclosure.new"
  mv -f "$enclosure.new" "$enclosure"
}

# One enclosure with chip q919 on drive E:, pin 9 of its status word at the level given
# (1: the button is up; 0: held down, for a button wired active low).
disk_path='\\?\usbstor#disk&ven_qx&prod_bridge_disk&rev_0100#00000001&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}'
enclosure_q919() {
  write_enclosure "windows = C:\\windows" "[disk]" "path = $disk_path" "chip = q919" "status = 0" \
    "pin9 = $1" "firmware = 1 0 0 0" "button = 0" "[volume]" "letter = E" "disk = 1"
}
no_enclosure() { write_enclosure "windows = C:\\windows"; }

# The program folder: the test variant as QX_Brisko.exe and the shipped data folder; with "shipped"
# its configuration as it ships, otherwise the same values under the caption of the tests.
make_program_folder() {
  mkdir -p "$app" "$usb"
  cp "$sim_program" "$app/QX_Brisko.exe"
  cp -r "$data_dir" "$app/BRKData"
  [ "${1:-}" = shipped ] && return 0
  write_config "Model=919" "FwVer4=0" "BtnGpioNumber=9" "BtnGpioHighActive=0" "BtnGpioVisitGapMilSec=300"
}

# Creates the script's prefix and starts its server with a first program on the display. The main
# program's windows are left to Wine alone: no window manager runs on the test display, and a
# managed window that is hidden makes Wine wait about two seconds for one (each copy window that
# closes, each program that ends). No test here relies on activation across programs.
start_prefix() {
  "$run" --prefix "$prefix" reg add 'HKCU\Software\Wine\AppDefaults\QX_Brisko.exe\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1
}

# The program, and a watcher beside it that notes each showing of the copy window.
start_program() {
  "$run" --prefix "$prefix" "$app/QX_Brisko.exe" >"$work/program.out" 2>&1 &
  program_pid=$!
  probe wait "$caption" 60 || { fail "the main window did not show"; return 1; }
  "$run" --prefix "$prefix" "$probe_program" watch "$caption" >>"$copy_log" 2>/dev/null &
  watcher_pid=$!
}

stop_program() {
  probe close "$caption" >/dev/null
  until_ended "$program_pid" 30 || { fail "the program did not end after its close box: $(seen)"; return 1; }
  local rc=0
  wait "$program_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
  program_pid=
  # The watcher ends once the main window has gone; the next program gets a watcher of its own.
  until_ended "$watcher_pid" 30 || fail "the copy window's watcher did not end"
  watcher_pid=
}

# within SECONDS PAUSE COMMAND...: runs the command every PAUSE seconds until it succeeds; fails
# once SECONDS have passed without that.
within() {
  local deadline=$((SECONDS + $1)) pause=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "$pause"
  done
}

# at_least N COMMAND...: the number that the command prints is N or more.
at_least() { [ "$("${@:2}")" -ge "$1" ]; }

# until_ended PID SECONDS: waits until that process of this script has ended.
has_ended() { ! kill -0 "$1" 2>/dev/null; }
until_ended() { within "$2" 0.1 has_ended "$1"; }

# state KEY: one line of the helper's report on the copy window and the main window.
state() { probe state "$caption" | sed -n "s/^$1=//p"; }

# until_state KEY VALUE SECONDS: waits until the report shows that value.
state_is() { [ "$(state "$1")" = "$2" ]; }
until_state() { within "$3" 0.2 state_is "$1" "$2"; }

# The showings of the copy window, one line each time it showed or hid, as the watcher saw them:
# "shown|hidden <panel> | <status>". The watcher looks every 20 ms from inside the prefix, so a
# job is seen however short it is and however slowly the helper starts on a busy machine.
# copy_log_count WORD: how many of those lines begin with the word.
copy_log_count() {
  local n
  n=$(grep -c "^$1" "$copy_log" 2>/dev/null) || true
  echo "${n:-0}"
}
jobs_shown() { copy_log_count shown; }
jobs_ended() { copy_log_count hidden; }

# until_jobs_shown N SECONDS: waits until the copy window has shown N times since the start.
until_jobs_shown() { within "$2" 0.1 at_least "$1" jobs_shown; }

# until_job_ended N SECONDS: waits until the copy window's Nth showing has ended.
until_job_ended() { within "$2" 0.1 at_least "$1" jobs_ended; }

# until_no_job SECONDS: waits until every showing of the copy window so far has ended.
until_no_job() { until_job_ended "$(jobs_shown)" "$1"; }

# job_status N: the copy window's status line at the end of its Nth showing.
job_status() { grep '^hidden' "$copy_log" 2>/dev/null | sed -n "$1s/^hidden .* | //p"; }

# until_requests N SECONDS: waits until the program has sent N more device requests than the
# log held when the count was taken (requests_now).
request_count() { wc -l 2>/dev/null <"$requests" || echo 0; }
requests_now() { requests_taken=$(request_count); }
requests_since() { echo $(($(request_count) - requests_taken)); }
until_requests() { within "$2" 0.1 at_least "$1" requests_since; }

# What the program showed, for the text of a failure.
seen() {
  echo "main window: $(probe state "$caption" | tr '\n' ' ')"
  echo "  copy window, as watched: $(tr '\n' ';' <"$copy_log" 2>/dev/null)"
}

# No message box may be left open: report and answer any.
check_no_boxes() {
  local boxes
  boxes=$(probe boxes)
  [ -z "$boxes" ] || fail "message boxes were open: $boxes"
}

finish() {
  [ "$failures" -eq 0 ] && { echo "PASS"; exit 0; }
  echo "$failures failure(s)"
  exit 1
}
