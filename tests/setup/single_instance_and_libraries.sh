#!/usr/bin/env bash
# One setup at a time; Cancel leaves nothing; a wizard without its English library ends silently
# while the silent install still works; a planted language library's code never runs.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

pkg=$drive_c/pkg
make_package "$pkg"

wrun 'C:\pkg\setup.exe' &
first=$!
clicker "$install_title" wait || fail "no wizard"

# A second setup, silent or not, ends by itself, shows nothing and does nothing (a second wizard
# would wait for a click for ever).
for args in s ""; do
  # shellcheck disable=SC2086
  wrun 'C:\pkg\setup.exe' $args &
  again=$!
  if ! wait_exit "$again" 120; then
    fail "a second setup ($args) still runs after 120 s"
    kill "$again" 2>/dev/null || true
  fi
done
[ ! -e "$install_dir" ] || fail "a second setup installed"

# Enter (the IDOK command) does not end the wizard before Finish is shown.
clicker "$install_title" command 1 || fail "could not send Enter to the wizard"
clicker "$install_title" settled || fail "Enter ended the wizard while it was ready"

clicker "$install_title" click 2 || fail "could not click Cancel"
clicker "$install_title" gone || fail "Cancel did not end the wizard"
wait_exit "$first" 120 || fail "the wizard's process did not end after Cancel"
[ ! -e "$install_dir" ] || fail "Cancel installed something"
wrun reg query "$uninstall_key" >/dev/null 2>&1 && fail "Cancel wrote the uninstall entry"

# An install whose launch box is cleared before Finish starts nothing; Enter and Escape while it
# runs end nothing.
wrun 'C:\pkg\Application\QX_Brisko.exe' window 'Zorvik Brisko' 8000 &
clicker 'Zorvik Brisko' wait || fail "the stand-in main program did not show its window"
wrun 'C:\pkg\setup.exe' &
second=$!
clicker "$install_title" wait || fail "no wizard for the second install"
clicker "$install_title" click 1000 || fail "could not click Install"
shown=$(clicker "$install_title" running 1 2) || fail "Enter and Escape not sent to a running install: $shown"
clicker "$install_title" wait 1 || fail "Enter or Escape ended a running install"
clicker "$install_title" click 1008 || fail "could not clear the launch box"
clicker "$install_title" click 1 || fail "could not click Finish"
clicker "$install_title" gone || fail "Finish did not end the wizard"
wait_exit "$second" 120 || fail "the wizard's process did not end after Finish"
wait_programs_gone QX_BRKTray.exe 120 || fail "a program started by the wizard does not end"
[ -e "$install_dir/QX_BRKTray.exe" ] || fail "the wizard did not install"
[ ! -e "$install_dir/QX_BRKTray.exe.started" ] || fail "launched with the box cleared"
rm -rf "$install_dir"

# No language library at all: the wizard ends without a window, the silent install works.
rm "$pkg"/setup*.dll
wrun 'C:\pkg\setup.exe' &
bare=$!
wait_exit "$bare" 120 || fail "a wizard without any language library did not end"
clicker "$install_title" absent || fail "a wizard without any language library showed a window"
wrun 'C:\pkg\setup.exe' s || fail "silent install without language libraries"
[ -e "$install_dir/QX_Brisko.exe" ] || fail "the silent install needs no language library"
[ ! -e "$install_dir/Uninstall/setupENU.dll" ] || fail "a missing library was copied"

# A planted library with code in its entry point serves its texts, but its code never runs.
cp "$helpers/plantedlanguage.dll" "$pkg/setupENU.dll"
rm -f "$drive_c/planted-ran.txt"
wrun 'C:\pkg\setup.exe' &
planted=$!
clicker "$install_title" wait || fail "no wizard with the planted library"
dump=$(clicker "$install_title" dump) || fail "the wizard with the planted library is gone"
echo "$dump" | grep -q '^1000 1 1 .* Planted install$' || fail "the planted library's texts are not shown: $dump"
[ ! -e "$drive_c/planted-ran.txt" ] || fail "the planted library's entry point ran"
clicker "$install_title" click 2 || fail "could not click Cancel in the wizard with the planted library"
clicker "$install_title" gone || fail "Cancel did not end the wizard"
wait_exit "$planted" 120 || true
[ ! -e "$drive_c/planted-ran.txt" ] || fail "the planted library's entry point ran"

finish
