#!/usr/bin/env bash
# The real program in a real X server, driven by real X input: edit a mission,
# save it under a typed name, check the file byte for byte, then open it again
# through the file selector and save it under a second name.
#
# usage: open_save.sh <path-to-mission-editor> <source-dir>
set -u
NAME=open-save
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

# ---- First run: edit and save ----
start_editor "$WORK/editor1.log"
key space                               # the help picture
tap F1                                  # the help again
tap Escape                              # closes it and must not end the editor
still_running "Escape closed the help"
click $SAVE_BUTTON                      # no target yet: a message box, no selector
tap Escape
still_running "Escape closed a message box"
edit_sample_mission
save_as "first"
quit_editor "$WORK/editor1.log"

FIRST="$WORK/missions/FIRST.MAP"
[ -f "$FIRST" ] || fail "FIRST.MAP was not written (files: $(ls "$WORK/missions"))"
EXPECTED="$WORK/expected.map"
expected_sample_mission "$EXPECTED"
same_bytes "$EXPECTED" "$FIRST" "FIRST.MAP"

# ---- Second run: open through the selector, save under another name ----
start_editor "$WORK/editor2.log"
key space
click $OPEN_BUTTON
click $SELECTOR_ROW_0                   # FIRST.MAP, the only file
click $SELECTOR_OK
save_as "second"
quit_editor "$WORK/editor2.log"

SECOND="$WORK/missions/SECOND.MAP"
[ -f "$SECOND" ] || fail "SECOND.MAP was not written (files: $(ls "$WORK/missions"))"
cmp "$FIRST" "$SECOND" || fail "SECOND.MAP differs from FIRST.MAP"
cmp "$EXPECTED" "$FIRST" || fail "FIRST.MAP changed"

echo "open_save: FIRST.MAP holds the expected bytes and SECOND.MAP equals it"
