#!/usr/bin/env bash
# Undo and redo with the keyboard in the real program: the sample mission
# edited, three more edits, Ctrl+Z three times and Ctrl+Y once, then saved:
# the file holds the sample mission and the first of the three edits only.
#
# usage: undo_redo.sh <path-to-mission-editor> <source-dir>
set -u
NAME=undo-redo
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

start_editor "$WORK/editor.log"
key space                               # the help picture
edit_sample_mission
click $TERRAIN_MODE
click $(cell 2 2)                       # 1: terrain 2 at (2, 2), kept
click $WALLS_MODE
click $(cell 6 6 16 5)                  # 2: a wall on the right edge of (6, 6)
click $OBJECTS_MODE
click $(cell 8 8)                       # 3: another object at (8, 8)
key ctrl+z
key ctrl+z
key ctrl+z
key ctrl+y                              # edit 1 back again
save_as "undone"
quit_editor "$WORK/editor.log"

EXPECTED="$WORK/expected.map"
expected_sample_mission "$EXPECTED"
patch_byte "$EXPECTED" $(( 10 + 3 * (2 * 50 + 2) )) '\x02'   # terrain 2 at (2, 2)
UNDONE="$WORK/missions/UNDONE.MAP"
[ -f "$UNDONE" ] || fail "UNDONE.MAP was not written (files: $(ls "$WORK/missions"))"
same_bytes "$EXPECTED" "$UNDONE" "UNDONE.MAP"
echo "undo_redo: three edits taken back, one redone, and the saved file holds just that"
