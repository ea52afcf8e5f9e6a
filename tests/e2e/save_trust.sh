#!/usr/bin/env bash
# Saving and opening as a designer does it, in the real program under a real
# X server: a name too long for Open's list is refused and a 12-character one
# is found and opened again through Open; saving over another file asks first
# (no, then yes); Open asks before unsaved changes would be lost (no, then
# yes); Ctrl+S writes the mission's own file at once. Every file is checked
# byte for byte.
#
# usage: save_trust.sh <path-to-mission-editor> <source-dir>
set -u
NAME=save-trust
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb
SRC_DIR=$(readlink -f "$2")

SELECTOR_ROW_1="80 65"
YES_BUTTON="127 85"; NO_BUTTON="193 85"

ctrl_s() {
    point 160 100
    xdotool keydown ctrl
    sleep 0.2
    xdotool key s
    sleep 0.2
    xdotool keyup ctrl
    sleep 1
}

# The mission as it must be on disk: expected_routed_mission's, with no
# briefing and terrain 2 painted at the cells given.
expected() {  # output file, then column row ...
    local out=$1; shift
    expected_routed_mission "$out" ""
    while [ $# -gt 0 ]; do
        patch_byte "$out" $(( 10 + 3 * ($2 * 50 + $1) )) '\x02'
        shift 2
    done
}

M="$WORK/missions"
cp "$SRC_DIR/missions/DESERT.MAP" "$M/OTHER.MAP"

start_editor "$WORK/editor.log"
key space                               # the help picture

place_route_commando_go                 # a mission Save accepts

# A name of 12 characters would be saved as 16, which Open never lists: refused.
save_as "abcdefghijkl" 12
click 160 120                           # a click ends the message box
still_running "the refusal"
ls "$M" | grep -qi abcdefgh && fail "a refused name was written: $(ls "$M")"

# The dialog stays open with the refused name, to be mended there:
# QUARTERS.MAP, 12 characters, is saved ...
click $SELECTOR_NAME_BOX
xdotool key --delay 60 $(printf 'BackSpace %.0s' $(seq 12))
typed "quarters"
key Return
click $SELECTOR_OK
[ -f "$M/QUARTERS.MAP" ] || fail "QUARTERS.MAP was not written (files: $(ls "$M"))"
expected "$WORK/m1" ; same_bytes "$WORK/m1" "$M/QUARTERS.MAP" "QUARTERS.MAP as saved"

# ... and found and opened through Open: OTHER.MAP first, then QUARTERS.MAP
# (rows in name order); a change and Ctrl+S then write QUARTERS.MAP.
click $OPEN_BUTTON
click $SELECTOR_ROW_0
click $SELECTOR_OK
click $OPEN_BUTTON
click $SELECTOR_ROW_1
click $SELECTOR_OK
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)
ctrl_s
expected "$WORK/m2" 1 1; same_bytes "$WORK/m2" "$M/QUARTERS.MAP" "QUARTERS.MAP by Ctrl+S after opening it through Open"
same_bytes "$SRC_DIR/missions/DESERT.MAP" "$M/OTHER.MAP" "OTHER.MAP, only opened,"

# Saving over another file asks: N keeps it, YES replaces it.
save_as "other" 12
tap n
same_bytes "$SRC_DIR/missions/DESERT.MAP" "$M/OTHER.MAP" "OTHER.MAP after answering no"
save_as "other" 12
click $YES_BUTTON
same_bytes "$WORK/m2" "$M/OTHER.MAP" "OTHER.MAP after answering yes"

# Open with unsaved changes asks: NO keeps the mission (Ctrl+S then writes it
# to its file, now OTHER.MAP) ...
click $(cell 8 8)
click $OPEN_BUTTON
click $NO_BUTTON
ctrl_s
expected "$WORK/m3" 1 1 8 8; same_bytes "$WORK/m3" "$M/OTHER.MAP" "OTHER.MAP by Ctrl+S after answering no to Open"
# ... Y drops the change and opens QUARTERS.MAP, which Ctrl+S then writes.
click $(cell 9 9)
click $OPEN_BUTTON
tap y
click $SELECTOR_ROW_1
click $SELECTOR_OK
ctrl_s
same_bytes "$WORK/m2" "$M/QUARTERS.MAP" "QUARTERS.MAP after opening it over unsaved changes"
same_bytes "$WORK/m3" "$M/OTHER.MAP" "OTHER.MAP after the change was dropped"
[ "$(ls "$M" | wc -l)" -eq 2 ] || fail "files left over: $(ls -a "$M")"

quit_editor "$WORK/editor.log"
echo "save_trust: refused long name, QUARTERS.MAP found and opened, replace and unsaved-changes questions, Ctrl+S bytes all as expected"
