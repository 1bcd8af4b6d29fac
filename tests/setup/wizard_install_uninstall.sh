#!/usr/bin/env bash
# The wizard, clicked through: install (Ready, Running, Finished, launch on Finish), then the
# installed copy started with "delpkg" removes what the install put in place and leaves the rest.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

pkg=$drive_c/pkg
make_package "$pkg"

# control ID VISIBLE ENABLED [TEXT]: one control of the last dump.
expect_control() {
  local line
  line=$(echo "$dump" | awk -v id="$1" '$1 == id' | head -1)
  local visible enabled text
  visible=$(echo "$line" | awk '{print $2}')
  enabled=$(echo "$line" | awk '{print $3}')
  text=$(echo "$line" | cut -d' ' -f5-)
  [ "$visible" = "$2" ] || fail "$state: control $1 visible $visible, expected $2"
  [ "$enabled" = "$3" ] || fail "$state: control $1 enabled $enabled, expected $3"
  [ $# -lt 4 ] || [ "$text" = "$4" ] || fail "$state: control $1 text '$text', expected '$4'"
}

# A running main program whose window takes 8 s to close: the install waits for it, so the
# Running state lasts long enough to be seen.
wrun 'C:\pkg\Application\QX_Brisko.exe' window 'Zorvik Brisko' 8000 &
clicker 'Zorvik Brisko' wait || fail "the stand-in main program did not show its window"

wrun 'C:\pkg\setup.exe' &
wizard=$!

# The wizard sets its texts, its shape and its place before it shows itself.
state=install-ready
clicker "$install_title" wait || fail "no install wizard"
dump=$(clicker "$install_title" dump) || fail "$state: the wizard is gone"
screenshot wizard-install-ready
echo "$dump" | grep -qx 'window 220 179 584 411' || fail "$state: window not 584x411 centred: $(echo "$dump" | head -1)"
echo "$dump" | grep -qx 'region corners 0 0 0 0 centre 1' || fail "$state: corners not cut: $(echo "$dump" | sed -n 2p)"
echo "$dump" | grep -qx "caption $install_title" || fail "$state: caption"
expect_control 1000 1 1 Install
expect_control 1 0 1 Finish
expect_control 2 1 1 Cancel
expect_control 1004 1 1
expect_control 1003 0 1
expect_control 1008 0 1 'Launch the application now'
expect_control 1001 1 1 'The wizard is ready to begin the installation.'
expect_control 1002 1 1 'Click Install to begin the installation. Click Cancel to exit the wizard.'
expect_control 1005 1 1 "$install_title"

clicker "$install_title" click 1000 || fail "could not click Install"
state=install-running
dump=$(clicker "$install_title" running) || fail "$state: not seen with a climbing bar: $dump"
screenshot wizard-install-running
expect_control 1000 1 0 Install
expect_control 1 0 1
expect_control 2 1 0
expect_control 1004 1 0
expect_control 1003 1 1
expect_control 1001 1 1 'The installation is in progress...'
expect_control 1002 1 1 'Copying files...'
# The bar climbs in steps of 5 while the install runs, and waits at 95 for the end.
pos=$(echo "$dump" | sed -n 's/^progress \([0-9]*\)$/\1/p')
[ -n "$pos" ] && [ "$pos" -gt 0 ] && [ "$pos" -le 95 ] && [ $((pos % 5)) = 0 ] || fail "$state: progress $pos"
later=$(echo "$dump" | sed -n 's/^progress later //p')
[ "$later" -gt "$pos" ] || fail "$state: the bar did not climb ($pos, then $later)"

# Finish is the last control that the Finished state shows.
state=install-finished
clicker "$install_title" wait 1 || fail "$state: Finish never shown: $(clicker "$install_title" dump)"
dump=$(clicker "$install_title" dump) || fail "$state: the wizard is gone"
screenshot wizard-install-finished
expect_control 1000 0 0
expect_control 1 1 1 Finish
expect_control 2 1 0
expect_control 1004 1 1
expect_control 1003 0 1
expect_control 1008 1 1 'Launch the application now'
expect_control 1001 1 1 'The wizard has completed the installation successfully.'
expect_control 1002 1 1 'Click Finish to exit the wizard.'
clicker 'Zorvik Brisko' absent || fail "the running main program was not closed"

# Finish with the launch box checked: the wizard ends and the program named in setup.ini starts.
clicker "$install_title" click 1 || fail "could not click Finish"
clicker "$install_title" gone || fail "Finish did not end the wizard"
wait_exit "$wizard" 120 || fail "the install wizard's process did not end"
wait_for_file "$install_dir/QX_BRKTray.exe.started" 120 || fail "the program was not launched after Finish"
rm -f "$install_dir/QX_BRKTray.exe.started"
[ -e "$install_dir/Uninstall/setup.exe" ] || fail "nothing installed"
expect_links

# What the main program adds of its own: its lists and its start-with-Windows value.
echo hosts >"$install_dir/BRKData/Host.txt"
echo devices >"$install_dir/BRKData/Device.txt"
wrun reg add "$run_key" /v Zorvik_BRK /d '"C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe"' /f >/dev/null 2>&1 ||
  fail "could not add Zorvik_BRK"

wrun 'C:\Program Files (x86)\QX_BRK\Uninstall\setup.exe' delpkg &
wizard=$!
state=remove-ready
clicker "$uninstall_title" wait || fail "no uninstall wizard"
dump=$(clicker "$uninstall_title" dump) || fail "$state: the wizard is gone"
screenshot wizard-remove-ready
echo "$dump" | grep -qx "caption $uninstall_title" || fail "$state: caption"
expect_control 1000 1 1 Remove
expect_control 1008 0 1 ''
expect_control 1001 1 1 'Remove all installed features.'
expect_control 1002 1 1 'Click Remove to begin the removal. Click Cancel to exit the wizard.'

clicker "$uninstall_title" click 1000 || fail "could not click Remove"
state=remove-finished
clicker "$uninstall_title" wait 1 || fail "$state: Finish never shown: $(clicker "$uninstall_title" dump)"
dump=$(clicker "$uninstall_title" dump) || fail "$state: the wizard is gone"
screenshot wizard-remove-finished
expect_control 1000 0 0
expect_control 1 1 1 Finish
expect_control 2 1 0
expect_control 1003 1 1
expect_control 1008 0 1
expect_control 1001 1 1 'The wizard has completed the removal successfully.'
echo "$dump" | grep -qx 'progress 100' || fail "$state: the bar does not stand at 100"
expect_control 1002 1 1 'Click Finish to exit the wizard.'
clicker "$uninstall_title" click 1 || fail "could not click Finish in the uninstall wizard"
clicker "$uninstall_title" gone || fail "Finish did not end the uninstall wizard"
wait_exit "$wizard" 120 || fail "the uninstall wizard's process did not end"
wait_programs_gone QX_BRKTray.exe 120 || fail "a program started by the removal does not end"
[ ! -e "$install_dir/QX_BRKTray.exe.started" ] || fail "a removal launched the program"

expect_tree "$install_dir" "BRKData
BRKData/Device.txt
BRKData/Host.txt
BRKData/Language
Tamblet.exe
Uninstall
Uninstall/setup.exe
Uninstall/setup.ini
Uninstall/setupCHS.dll
Uninstall/setupCHT.dll
Uninstall/setupENU.dll
Uninstall/setupJPN.dll" "what the removal leaves"
wrun reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry stays"
reg_values "$run_key" | grep -q '^Zorvik_BRK=' && fail "Zorvik_BRK stays"
[ ! -e "$desktop_dir/Zorvik Brisko.lnk" ] || fail "the desktop link stays"
[ ! -e "$menu_dir" ] || fail "the Start-menu folder stays: $(ls "$menu_dir")"

finish
