# Shared by the setup program's end-to-end scripts: a fresh Wine prefix of the script's own, the
# package folder on its drive C:, and small checks. Sourced; expects the variables of CTest.
set -euo pipefail
: "${BRISKO_WINE_RUN:?}" "${BRISKO_BUILD:?}" "${BRISKO_SOURCE:?}"

work=$(mktemp -d /tmp/brk-setup-e2e.XXXXXX)
prefix=$work/prefix
# The prefix's shell folders must not reach the real user's folders, nor its links the real menus.
export HOME=$work/home
mkdir -p "$HOME"
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINE_RUN_LINGER=30

# A command that fails outside a check ends the script (set -e); the last one is remembered, so
# that the end says where it stopped instead of leaving no word.
set -E
last_failed=
trap 'last_failed="line $LINENO: $BASH_COMMAND"' ERR

cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ "${failures:-0}" -eq 0 ]; then
    echo "FAIL: stopped at a command that failed (${last_failed:-unknown}), exit status $status" >&2
  fi
  jobs -p | xargs -r kill 2>/dev/null || true
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$BRISKO_SOURCE/tools/wine-prefix" "$prefix"
# Start the prefix's services once, alone, before programs run side by side in it.
"$BRISKO_WINE_RUN" --prefix "$prefix" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

helpers=$BRISKO_BUILD/tests/setup
drive_c=$prefix/drive_c
install_dir="$drive_c/Program Files (x86)/QX_BRK"
uninstall_key='HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\QX_BRK'
run_key='HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Run'
shots=$BRISKO_BUILD/tests/setup/shots
mkdir -p "$shots"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# The captions of the two wizards.
install_title='Zorvik Brisko - Installation Wizard'
uninstall_title='Zorvik Brisko - Uninstallation Wizard'

wrun() { "$BRISKO_WINE_RUN" --prefix "$prefix" "$@"; }
clicker() { wrun "$helpers/wizardclicker.exe" "$@" | tr -d '\r'; }

# make_package FOLDER: the setup program, its settings and libraries, and Application with stand-ins
# for the programs and small data files.
make_package() {
  local pkg=$1
  mkdir -p "$pkg/Application/BRKData/Language"
  cp "$BRISKO_BUILD/setup/setup.exe" "$pkg/"
  for lang in ENU CHT CHS JPN; do cp "$BRISKO_BUILD/setup/setup$lang.dll" "$pkg/"; done
  cp "$BRISKO_SOURCE/setup/setup.ini" "$pkg/"
  for program in QX_Brisko.exe QX_BRKTray.exe Tamblet.exe; do
    cp "$helpers/standinprogram.exe" "$pkg/Application/$program"
  done
  for data in qconfig.inis Setting.txt; do echo "data $data" >"$pkg/Application/BRKData/$data"; done
  for language in Chinese_BIG5.ini Chinese_GB.ini English.ini German.ini Japenese.ini Russian.ini; do
    echo "language $language" >"$pkg/Application/BRKData/Language/$language"
  done
}

# The files and folders below a folder, one relative path a line, sorted.
tree_of() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }

expect_tree() { # FOLDER EXPECTED-LINES WHAT
  local got
  got=$(tree_of "$1")
  [ "$got" = "$2" ] || fail "$3: got
$got
expected
$2"
}

# The values of a registry key as "name=data" lines, in the order the registry lists them.
reg_values() {
  wrun reg query "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^    \(.*\)    REG_[A-Z_]*    \(.*\)$/\1=\2/p'
}

screenshot() { # NAME
  [ -n "${DISPLAY:-}" ] || return 0
  xwd -root -silent -display "$DISPLAY" | convert xwd:- "$shots/$1.png" || true
}

# The limits of the waits below are far above what a loaded machine takes; a wait ends as soon as
# its state is reached.

# wait_exit PID SECONDS: true when the process ended within that time.
wait_exit() {
  local pid=$1 n=$(($2 * 10))
  while kill -0 "$pid" 2>/dev/null; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
    sleep 0.1
  done
  wait "$pid" 2>/dev/null || true
  return 0
}

# wait_for_file PATH SECONDS: true when the file exists within that time.
wait_for_file() {
  local n=$(($2 * 10))
  until [ -e "$1" ]; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
    sleep 0.1
  done
}

# runs_in_prefix NAME: true while a program of that file name runs in this script's prefix.
runs_in_prefix() {
  local pid
  for pid in $(pgrep -f -- "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && return 0
  done
  return 1
}

# wait_programs_gone NAME SECONDS: true when no program of that file name runs in the prefix within
# that time. A program that a setup started exists once the setup has ended, so after this wait
# whatever it would leave behind is there.
wait_programs_gone() {
  local n=$(($2 * 10))
  while runs_in_prefix "$1"; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || return 1
    sleep 0.1
  done
}

wine_user=$(ls "$drive_c/users" | grep -v -x -e Public -e Default | head -1)
desktop_dir="$drive_c/users/$wine_user/Desktop"
desktop_win="C:\\users\\$wine_user\\Desktop"
menu_dir="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zorvik Brisko"
menu_win='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Zorvik Brisko'
link_of() { wrun "$helpers/linkreader.exe" "$1" | tr -d '\r'; }

# The links of an install of the shipped setup.ini.
expect_links() {
  [ "$(link_of "$desktop_win\\Zorvik Brisko.lnk")" = 'C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe|' ] ||
    fail "desktop link: $(link_of "$desktop_win\\Zorvik Brisko.lnk")"
  [ "$(link_of "$menu_win\\Zorvik Brisko.lnk")" = 'C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe|' ] ||
    fail "Start-menu link"
  [ "$(link_of "$menu_win\\Uninstall.lnk")" = 'C:\Program Files (x86)\QX_BRK\Uninstall\setup.exe|delpkg' ] ||
    fail "Uninstall link: $(link_of "$menu_win\\Uninstall.lnk")"
  expect_tree "$menu_dir" "Uninstall.lnk
Zorvik Brisko.lnk" "Start-menu folder"
  [ "$(ls "$desktop_dir" | grep -c 'Zorvik Brisko')" = 1 ] || fail "desktop links: $(ls "$desktop_dir")"
}
