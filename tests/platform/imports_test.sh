#!/usr/bin/env bash
# imports_test.sh <deliverables build tree> <probe.exe>
# The three shipped programs pass the import check against the list of what Windows XP SP3 lacks;
# a program that imports GetTickCount64 does not.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$1
probe=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in app/QX_Brisko.exe tray/QX_BRKTray.exe setup/setup.exe; do
  if [ ! -f "$tree/$program" ]; then
    fail "$tree/$program is missing: build the deliverables first (tools/configure i686)"
    continue
  fi
  if ! found=$("$here/check_imports.sh" "$here/newer_than_xp.txt" "$tree/$program"); then
    fail "$program would not load on Windows XP SP3:"
    echo "$found"
  fi
done

found=$("$here/check_imports.sh" "$here/newer_than_xp.txt" "$probe")
rc=$?
[ "$rc" -eq 1 ] || fail "the check let a program with GetTickCount64 pass (exit code $rc)"
grep -q 'imports GetTickCount64 from kernel32.dll' <<<"$found" ||
  fail "the check did not name GetTickCount64 for the probe; it printed: $found"

[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
