#!/usr/bin/env bash
# "setup.exe s" installs the package silently: the files, the uninstall entry in its order, the links
# and the compatibility mark; it starts the program when setup.ini asks; a second run replaces all.
# Under Windows XP the install writes its Run value instead, and the uninstall wizard removes it all
# but that value.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

pkg=$drive_c/pkg
make_package "$pkg"
sed -i 's/^LaunchAPInSilentMode=.*/LaunchAPInSilentMode=1/' "$pkg/setup.ini"

# Started by a path in mixed case: the compatibility mark is named by the lower-cased one.
wrun 'C:\Pkg\SETUP.exe' s || fail "setup s did not end cleanly"
# The launch does not wait for the program.
wait_for_file "$install_dir/QX_BRKTray.exe.started" 120 || fail "the program was not launched"

expect_tree "$install_dir" "BRKData
BRKData/Language
BRKData/Language/Chinese_BIG5.ini
BRKData/Language/Chinese_GB.ini
BRKData/Language/English.ini
BRKData/Language/German.ini
BRKData/Language/Japenese.ini
BRKData/Language/Russian.ini
BRKData/Setting.txt
BRKData/qconfig.inis
QX_BRKTray.exe
QX_BRKTray.exe.started
QX_Brisko.exe
Tamblet.exe
Uninstall
Uninstall/setup.exe
Uninstall/setup.ini
Uninstall/setupCHS.dll
Uninstall/setupCHT.dll
Uninstall/setupENU.dll
Uninstall/setupJPN.dll
setup.ini" "installed layout"
cmp -s "$pkg/setup.exe" "$install_dir/Uninstall/setup.exe" || fail "Uninstall/setup.exe is not the package's"
cmp -s "$pkg/Application/BRKData/Setting.txt" "$install_dir/BRKData/Setting.txt" || fail "Setting.txt differs"

# Launched when asked: the program named by APPFileName, by its quoted path, without arguments.
started=$(tr -d '\r' <"$install_dir/QX_BRKTray.exe.started" 2>/dev/null || true)
[ "$started" = '"C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe"' ] || fail "launch command line: $started"

# The registry lists values by name; the order of writing is the unit tests' business.
values=$(reg_values "$uninstall_key" | LC_ALL=C sort)
expected='DisplayName=Zorvik Brisko
DisplayVersion=1.00.00
Publisher=Zorvik Technology Corp.
UninstallString="C:\Program Files (x86)\QX_BRK\Uninstall\setup.exe" delpkg'
[ "$values" = "$expected" ] || fail "uninstall entry: got
$values"
reg_values "$run_key" | grep -q '^Zorvik Brisko=' && fail "a Run value was written on NT 6.x"

marks=$(reg_values 'HKCU\SOFTWARE\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted')
echo "$marks" | grep -qx 'c:\\pkg\\setup.exe=0x1' || fail "compatibility mark: $marks"

expect_links

# Again over the installation: every file and link replaced, nothing doubled, no launch this time.
rm "$install_dir/QX_BRKTray.exe.started"
echo "old" >"$install_dir/QX_Brisko.exe"
sed -i 's/^LaunchAPInSilentMode=.*/LaunchAPInSilentMode=0/' "$pkg/setup.ini"
wrun 'C:\pkg\setup.exe' -S || fail "second setup s did not end cleanly"
wait_programs_gone QX_BRKTray.exe 120 || fail "a program started by the second install does not end"
cmp -s "$pkg/Application/QX_Brisko.exe" "$install_dir/QX_Brisko.exe" || fail "QX_Brisko.exe not replaced"
[ ! -e "$install_dir/QX_BRKTray.exe.started" ] || fail "launched although LaunchAPInSilentMode=0"
expect_links
[ "$(reg_values "$uninstall_key" | wc -l)" = 4 ] || fail "uninstall entry after the second install"

# Before NT 6.x (Windows XP x64 here): the Run value names the program with "min", no Tamblet.exe is
# copied and no compatibility mark is written.
rm -rf "$install_dir"
wrun reg delete 'HKCU\SOFTWARE\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted' /f \
  >/dev/null 2>&1 || true
wrun reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null 2>&1 || fail "could not choose Windows XP"
wrun reg add "$run_key" /f >/dev/null 2>&1 || fail "could not create the Run key"
wrun 'C:\pkg\setup.exe' s || fail "setup s on Windows XP did not end cleanly"
[ -e "$install_dir/QX_BRKTray.exe" ] || fail "nothing installed on Windows XP"
[ ! -e "$install_dir/Tamblet.exe" ] || fail "Tamblet.exe copied on Windows XP"
run_value=$(reg_values "$run_key" | sed -n 's/^Zorvik Brisko=//p')
[ "$run_value" = '"C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe" min' ] || fail "Run value on Windows XP: $run_value"
reg_values 'HKCU\SOFTWARE\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted' |
  grep -q 'setup.exe' && fail "a compatibility mark on Windows XP"

# The removal on Windows XP, through the installed copy's wizard: the files, the uninstall entry and
# the main program's start-with-Windows value go; the install's Run value stays.
wrun reg add "$run_key" /v Zorvik_BRK /d '"C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe"' /f >/dev/null 2>&1 ||
  fail "could not add Zorvik_BRK"
wrun 'C:\Program Files (x86)\QX_BRK\Uninstall\setup.exe' delpkg &
wizard=$!
clicker "$uninstall_title" wait || fail "no uninstall wizard on Windows XP"
clicker "$uninstall_title" click 1000 || fail "could not click Remove on Windows XP"
clicker "$uninstall_title" wait 1 || fail "the removal on Windows XP never showed Finish: $(clicker "$uninstall_title" dump)"
clicker "$uninstall_title" click 1 || fail "could not click Finish on Windows XP"
wait_exit "$wizard" 120 || fail "the uninstall wizard on Windows XP did not end"
expect_tree "$install_dir" "BRKData
BRKData/Language
Uninstall
Uninstall/setup.exe
Uninstall/setup.ini
Uninstall/setupCHS.dll
Uninstall/setupCHT.dll
Uninstall/setupENU.dll
Uninstall/setupJPN.dll" "what the removal on Windows XP leaves"
wrun reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry stays on Windows XP"
run_values=$(reg_values "$run_key")
echo "$run_values" | grep -q '^Zorvik_BRK=' && fail "Zorvik_BRK stays on Windows XP: $run_values"
echo "$run_values" | grep -qxF 'Zorvik Brisko="C:\Program Files (x86)\QX_BRK\QX_BRKTray.exe" min' ||
  fail "the install's Run value is gone on Windows XP: $run_values"
[ ! -e "$desktop_dir/Zorvik Brisko.lnk" ] || fail "the desktop link stays on Windows XP"
[ ! -e "$menu_dir" ] || fail "the Start-menu folder stays on Windows XP: $(ls "$menu_dir")"

finish
