#!/usr/bin/env bash
# Unsaved work survives the editor's end: the sample mission edited, the
# editor ended with SIGTERM, started again in the same directory, where it
# lists the recovery file after the help picture; the copy opened from the
# list and saved under a new name holds the edited mission, and goes away. A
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
terminate_editor "$WORK/editor1.log"
grep -qx "Unsaved changes were kept in $WORK/missions/RECOVER.MAP" "$WORK/editor1.log" ||
    fail "no line on standard error naming the recovery file"
[ -f "$RECOVERY" ] || fail "no recovery file (files: $(ls "$WORK/missions"))"
same_bytes "$EXPECTED" "$RECOVERY" "RECOVER.MAP"
[ "$(ls "$WORK/missions" | tr '\n' ' ')" = "RECOVER.INF RECOVER.MAP " ] ||
    fail "files left behind: $(ls "$WORK/missions")"
[ "$(sed -n 1,2p "$WORK/missions/RECOVER.INF" | tr '\n' ' ')" = "UNTITLED $WORK/missions " ] ||
    fail "RECOVER.INF does not say what the copy is: $(cat "$WORK/missions/RECOVER.INF")"

# ---- Second run: the list of copies, the copy opened and saved ----
start_editor "$WORK/editor2.log"
recovery_list_shown && fail "the list of copies before the help picture was closed"
key space                               # the help picture
recovery_list_shown || fail "no list of the copies found"
key Return                              # open the newest (the only) one
recovery_list_shown && fail "the list stayed after Enter"
save_as "kept"
quit_editor "$WORK/editor2.log"
! grep -q "Unsaved changes" "$WORK/editor2.log" || fail "a saved mission left unsaved changes"

KEPT="$WORK/missions/KEPT.MAP"
[ -f "$KEPT" ] || fail "KEPT.MAP was not written (files: $(ls "$WORK/missions"))"
same_bytes "$EXPECTED" "$KEPT" "KEPT.MAP"
# Once saved, the opened copy goes: the folder holds the saved mission only.
[ "$(ls "$WORK/missions")" = "KEPT.MAP" ] || fail "files left behind: $(ls "$WORK/missions")"

# ---- Third run: nothing to list ----
start_editor "$WORK/editor3.log"
key space
recovery_list_shown && fail "a list with nothing in it"
quit_editor "$WORK/editor3.log"

# ---- Fourth run: SIGHUP while a dialog sleeps waiting for input ----
# The folder holds KEPT.MAP only: no list, and the copy takes the first name.
start_editor "$WORK/editor4.log"
key space                               # the help picture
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
expect_status_one "SIGHUP in a dialog" "$WORK/editor4.log"
grep -qx "Unsaved changes were kept in $WORK/missions/RECOVER.MAP" "$WORK/editor4.log" ||
    fail "SIGHUP in a dialog: no recovery file named ($(cat "$WORK/editor4.log"))"

echo "recovery: RECOVER.MAP after SIGTERM, opened from the start-up list and saved as KEPT.MAP, holds the edited mission; SIGHUP ends a waiting dialog"
