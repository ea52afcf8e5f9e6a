#!/usr/bin/env bash
# Unsaved work survives the editor's end: the sample mission edited, the
# editor ended with SIGTERM, started again in the same directory, where it
# tells of the recovery file after the help picture; the file opened through
# the file selector and saved under a new name holds the edited mission. A
# signal also ends an editor whose dialog sleeps waiting for input, at once.
#
# usage: recovery.sh <path-to-mission-editor> <source-dir>
set -u
NAME=recovery
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

EXPECTED="$WORK/expected.map"
expected_sample_mission "$EXPECTED"
RECOVERY="$WORK/missions/RECOVER.MAP"

# ---- First run: edit, then SIGTERM ----
start_editor "$WORK/editor1.log"
key space                               # the help picture
edit_sample_mission
still_running "the edits"
kill -TERM "$EDITOR_PID"
for _ in $(seq 20); do
    editor_gone && break
    sleep 0.5
done
editor_gone || fail "SIGTERM did not end the editor"
expect_status_one "SIGTERM" "$WORK/editor1.log"
grep -qx "Unsaved changes were kept in $WORK/missions/RECOVER.MAP" "$WORK/editor1.log" ||
    fail "no line on standard error naming the recovery file"
[ -f "$RECOVERY" ] || fail "no recovery file (files: $(ls "$WORK/missions"))"
same_bytes "$EXPECTED" "$RECOVERY" "RECOVER.MAP"
[ "$(ls "$WORK/missions")" = "RECOVER.MAP" ] || fail "files left behind: $(ls "$WORK/missions")"

# ---- Second run: told of the file, open it, save it under a new name ----
start_editor "$WORK/editor2.log"
message_box_shown && fail "a message box before the help picture was closed"
key space                               # the help picture
message_box_shown || fail "no message box telling of the recovery file"
key space                               # the message
message_box_shown && fail "the message box stayed after a key"
click $OPEN_BUTTON
click $SELECTOR_ROW_0                   # RECOVER.MAP, the only file
click $SELECTOR_OK
save_as "kept"
quit_editor "$WORK/editor2.log"
! grep -q "Unsaved changes" "$WORK/editor2.log" || fail "a saved mission left unsaved changes"

KEPT="$WORK/missions/KEPT.MAP"
[ -f "$KEPT" ] || fail "KEPT.MAP was not written (files: $(ls "$WORK/missions"))"
same_bytes "$EXPECTED" "$KEPT" "KEPT.MAP"
[ ! -e "$WORK/missions/RECOVER1.MAP" ] || fail "a clean end left a recovery file of its own"

# ---- Third run: SIGHUP while a dialog sleeps waiting for input ----
start_editor "$WORK/editor3.log"
key space                               # the help picture
key space                               # the message telling of RECOVER.MAP
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)
click $SETTINGS_BUTTON
point 150 30                            # the dialog sleeps: nothing comes
sleep 2
still_running "opening the settings"
kill -HUP "$EDITOR_PID"
for _ in $(seq 20); do
    editor_gone && break
    sleep 0.1
done
editor_gone || fail "SIGHUP did not end the editor within 2 s while a dialog waited"
expect_status_one "SIGHUP in a dialog" "$WORK/editor3.log"
grep -qx "Unsaved changes were kept in $WORK/missions/RECOVER1.MAP" "$WORK/editor3.log" ||
    fail "SIGHUP in a dialog: no recovery file named ($(cat "$WORK/editor3.log"))"

echo "recovery: RECOVER.MAP after SIGTERM and KEPT.MAP saved from it hold the edited mission; SIGHUP ends a waiting dialog"
