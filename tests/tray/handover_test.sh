#!/usr/bin/env bash
# A start through the launcher while the main program runs: the main program it starts hands over
# to the running one (which is restored and comes to the front) and ends; the launcher ends with 0.
set -euo pipefail

wine_run() { "$BRISKO_WINE_RUN" --prefix "$BRISKO_WINEPREFIX" "$@"; }
tool() { wine_run "$BRISKO_BUILD/tests/app/apptool.exe" "$@"; }
program=$BRISKO_BUILD/app/QX_Brisko.exe
launcher=$BRISKO_BUILD/tray/QX_BRKTray.exe
make_qconfig=$BRISKO_BUILD/data/host/make_qconfig

work=$(mktemp -d)
pid=
cleanup() {
  # The runner script and the Windows process it started.
  for p in $pid $(main_programs); do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
# The running main programs of this test's folder, by the program path they run (Wine shows a
# process started by Windows under its Windows path), not the runner scripts that name them.
main_programs() {
  local id first
  while read -r id first _; do
    first=${first//\\//}
    [ "${first#Z:}" = "$work/app/QX_Brisko.exe" ] && echo "$id"
  done < <(pgrep -af 'QX_Brisko\.exe' || true)
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

caption="Brisko through the launcher"
mkdir -p "$work/app/BRKData/Language"
cp "$program" "$launcher" "$work/app/"
printf 'Model=ALL\r\nMainFormCaption=%s\r\n' "$caption" >"$work/qconfig.txt"
"$make_qconfig" "$work/qconfig.txt" "$work/app/BRKData/qconfig.inis"

wine_run "$work/app/QX_Brisko.exe" &
pid=$!
tool wait TMainForm "$caption" 60 || fail "the main program shows no window"
tool send TMainForm "$caption" 0x112 0xF020 || fail "cannot minimise the main program"
tool expect TApplication "$caption" iconic=1 60 || fail "the main program is not minimised"

set +e
(cd "$work" && timeout 60 "$BRISKO_WINE_RUN" --prefix "$BRISKO_WINEPREFIX" "$work/app/QX_BRKTray.exe" min)
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "the launcher ended with exit code $rc"

# The second main program ends by itself; the first is back in front.
for _ in $(seq 300); do
  [ "$(main_programs | wc -l)" -le 1 ] && break
  sleep 0.2
done
[ "$(main_programs | wc -l)" -eq 1 ] || fail "$(main_programs | wc -l) main programs run, expected 1"
kill -0 "$pid" 2>/dev/null || fail "the first main program has ended"
tool wait TMainForm "$caption" 60 || fail "the first main program was not restored"
tool expect TApplication "$caption" iconic=0 60 || fail "the main program is still minimised"
tool expect TMainForm "$caption" foreground=1 60 || fail "the main window is not in the foreground"

tool post TMainForm "$caption" 0x10 0
timeout 60 tail --pid="$pid" -f /dev/null || true
echo "PASS"
