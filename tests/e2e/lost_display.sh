#!/usr/bin/env bash
# The X server goes away under an editor with unsaved work, killed outright
# or shut down: the editor is gone within a second, with status 1, and the
# recovery file holds the mission.
#
# usage: lost_display.sh <path-to-mission-editor> <source-dir>
set -u
NAME=lost-display
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"

# The mission: terrain 2 at (1, 1) of an empty 50 x 50 map.
EXPECTED="$WORK/expected.map"
{
    printf '\x00\x32\x32\x00\x00'               # time limit 0, 50 x 50, no route, no unit
    head -c 7500 /dev/zero                      # cells, patched below
    printf 'MAP\x00\x00\x00\x00\x00'
    printf '\x00\x00'                           # no object
    printf '\x00'                               # no target
    printf '\x00\x00'                           # reserved
    printf '\x00\x00'                           # the briefing lines
    printf '\x12'                               # derived time limit 18
} >"$EXPECTED"
patch_byte "$EXPECTED" $(( 5 + 3 * (1 * 50 + 1) )) '\x02'

for signal in KILL TERM; do
    start_xvfb
    start_editor "$WORK/editor-$signal.log"
    key space                           # the help picture
    click $PANEL_ROW_2
    click $(cell 1 1)
    still_running "the edit"
    kill -"$signal" "$XVFB_PID"
    started=$(date +%s%N)
    while ! editor_gone && [ $(( $(date +%s%N) - started )) -lt 10000000000 ]; do
        sleep 0.01
    done
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    editor_gone || fail "the editor still runs 10 s after the X server got SIG$signal"
    { wait "$XVFB_PID"; } 2>/dev/null  # (bash would tell of the kill)
    XVFB_PID=""
    expect_status_one "a lost display" "$WORK/editor-$signal.log"
    [ "$took" -le 1000 ] || fail "the editor took $took ms to end after the X server got SIG$signal"
    grep -qx "ERROR: The connection to the display was lost" "$WORK/editor-$signal.log" ||
        fail "the editor did not say that the display was lost"
    grep -qx "Unsaved changes were kept in $WORK/missions/RECOVER.MAP" "$WORK/editor-$signal.log" ||
        fail "no line on standard error naming the recovery file"
    same_bytes "$EXPECTED" "$WORK/missions/RECOVER.MAP" "RECOVER.MAP after SIG$signal to the X server"
    echo "SIG$signal to the X server: the editor ended in $took ms"
    rm -f "$WORK/missions/RECOVER.MAP"
done
echo "lost_display: the editor ends at once with status 1 and keeps the mission"
