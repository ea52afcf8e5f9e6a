#!/usr/bin/env bash
# The window's close button with unsaved changes asks "SAVE CHANGES?": YES
# saves and ends, NO ends and removes the recovery file, CANCEL (and Escape)
# goes back to the work; a second close while it asks ends at once, the work
# kept; without changes a close ends at once.
#
# usage: close_question.sh <path-to-mission-editor> <source-dir>
set -u
NAME=close_question
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

M="$WORK/missions"
CANCEL_BUTTON="223 85"

edit() {  # a cell of terrain kind 2
    click $TERRAIN_MODE
    click $PANEL_ROW_2
    click $(cell "$1" 1)
    point 160 100
    sleep 1                             # the first change is kept at once
}

wait_gone() {  # what ended it, log file
    for _ in $(seq 20); do
        editor_gone && break
        sleep 0.5
    done
    editor_gone || fail "$1 did not end the editor"
    expect_status_one "$1" "$2"
}

asked() {
    question_shown || fail "closing the window with unsaved changes does not ask"
}

# ---- No changes: ends at once ----
cp "$2/missions/DESERT.MAP" "$M/"
start_editor "$WORK/plain.log" DESERT.MAP
key space
close_window
wait_gone "a close without changes" "$WORK/plain.log"

# ---- CANCEL, then Escape: back to the work; then NO ----
start_editor "$WORK/no.log" DESERT.MAP
key space
edit 1
[ -f "$M/RECOVER.MAP" ] || fail "no recovery file while editing"
close_window
asked
click $CANCEL_BUTTON
still_running "CANCEL"
question_shown && fail "the question stayed after CANCEL"
close_window
asked
key Escape
still_running "Escape in the question"
question_shown && fail "the question stayed after Escape"
close_window
asked
key n
wait_gone "NO" "$WORK/no.log"
[ ! -e "$M/RECOVER.MAP" ] && [ ! -e "$M/RECOVER.INF" ] || fail "NO left the recovery file behind"
cmp -s "$2/missions/DESERT.MAP" "$M/DESERT.MAP" || fail "NO changed DESERT.MAP"

# ---- A second close while it asks: ends at once, the work kept ----
start_editor "$WORK/twice.log" DESERT.MAP
key space
edit 2
close_window
asked
close_window
wait_gone "a second close" "$WORK/twice.log"
grep -qx "Unsaved changes were kept in $M/RECOVER.MAP" "$WORK/twice.log" || fail "a second close did not keep the work"
cp "$M/RECOVER.MAP" "$WORK/edited.map"
rm -f "$M/RECOVER.MAP" "$M/RECOVER.INF"

# ---- YES: saved as Ctrl+S saves, then ends ----
start_editor "$WORK/yes.log" DESERT.MAP
key space
edit 2
close_window
asked
key y
wait_gone "YES" "$WORK/yes.log"
same_bytes "$WORK/edited.map" "$M/DESERT.MAP" "DESERT.MAP saved by YES"
[ "$(ls "$M")" = "DESERT.MAP" ] || fail "files left behind: $(ls "$M")"

echo "close_question: no changes, CANCEL, Escape, NO, a second close and YES each did what they say"
