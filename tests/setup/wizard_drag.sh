#!/usr/bin/env bash
# The borderless wizard is dragged by a press on its background or on a label and moving, never by
# a press on a button; a press on Cancel released outside it ends nothing. The mouse is real input
# on the shared display, which would reach other tests' windows too: this test runs alone.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

pkg=$drive_c/pkg
make_package "$pkg"

wrun 'C:\pkg\setup.exe' &
wizard=$!
clicker "$install_title" wait || fail "no install wizard"
start=$(clicker "$install_title" dump | head -1) || fail "the wizard is gone"
[ "$start" = 'window 220 179 584 411' ] || fail "the wizard does not start centred: $start"

# The wizard takes the input in order, so where the later drags leave it shows that the drag on
# the button moved nothing.
clicker "$install_title" drag 507 391 30 30 >/dev/null || fail "the wizard is gone before the drag on Cancel"
moved=$(clicker "$install_title" drag 100 300 -60 40 160 219) || true
[ "$moved" = "moved 160 219" ] || fail "drag on the Cancel button, then on the background: $moved"
moved=$(clicker "$install_title" drag 300 200 30 30 190 249) || true
[ "$moved" = "moved 190 249" ] || fail "drag on the message label: $moved"
clicker "$install_title" settled || fail "a press on Cancel released outside it ended the wizard"

clicker "$install_title" click 2 || fail "could not click Cancel"
clicker "$install_title" gone || fail "Cancel did not end the wizard"
wait_exit "$wizard" 120 || fail "the wizard's process did not end after Cancel"

finish
