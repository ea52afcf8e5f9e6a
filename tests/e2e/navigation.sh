#!/usr/bin/env bash
# The real program in a real X server, driven by real X input: move about the
# map with the arrow keys, Shift+arrows, Home and the mouse wheel (Shift for
# columns), jump through the whole-map overview, fill an area with Shift+click,
# turn the help's page with a click, save, and check the file byte for byte.
#
# usage: navigation.sh <path-to-mission-editor> <source-dir>
set -u
NAME=navigation
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

# The panel's rows as this test has always clicked them (each row takes
# y 18i+26 to 18i+42, so 66 and the shared 70 both hit row 2).
PANEL_ROW_2="306 66"; PANEL_ROW_5="306 120"

# The wheel, turned over the pointer's place: 4 is up (away), 5 down.
wheel() {
    xdotool click "$1"
    sleep 0.3
}

# A click with Shift held around it.
shift_click() {
    xdotool keydown shift
    sleep 0.3
    click "$1" "$2"
    xdotool keyup shift
    sleep 0.3
}

start_editor "$WORK/editor.log"
key space                               # the start-up help

# The help's keys page comes with a click and goes with a key.
tap F1
click 160 100
tap space
still_running "the help's second page"

# ---- Moving about: the view origin ends at column 16, row 14 ----
point 150 80
key Right; key Right; key Right         # origin column 3
key Down; key Down                      # row 2
wheel 5; wheel 5                        # row 4
key shift+Right                         # column 17
xdotool keydown shift; sleep 0.3
wheel 4                                 # column 16
xdotool keyup shift; sleep 0.3
key shift+Down                          # row 14
click $PANEL_ROW_2                      # terrain kind 2
click $(cell 0 0)                       # map cell (16, 14)

# ---- Home, a barrier of kind 2 closing the corner, filled with kind 5 ----
key Home
for c in "3 0" "3 1" "3 2" "0 3" "1 3" "2 3"; do
    click $(cell $c)
done
click $PANEL_ROW_5
shift_click $(cell 1 1)                 # (0..2, 0..2); (3, 3) touches only by a corner

# ---- The overview: a click on cell (30, 30) centres the view there ----
# 3-pixel blocks from (68, 10) on a 50 x 50 map.
key Tab
click $(( 68 + 3 * 30 + 1 )) $(( 10 + 3 * 30 + 1 ))
click $(cell 7 5)                       # the middle of the view: (30, 30) gets kind 5

# ---- What a save needs: a route, an object and a target ----
key Home
click $ROUTES_MODE
click $(cell 8 8)                       # route 1 at (8, 8)
click $OBJECTS_MODE
click $(cell 8 8)                       # the commando, on route 1
click $TARGETS_MODE
click $KIND_GO
click $(cell 9 9)                       # GO to (9, 9)
save_as "nav"
quit_editor "$WORK/editor.log"

SAVED="$WORK/missions/NAV.MAP"
[ -f "$SAVED" ] || fail "NAV.MAP was not written (files: $(ls "$WORK/missions"))"

# ---- The bytes the file must hold ----
EXPECTED="$WORK/expected.map"
{
    printf '\x00\x32\x32\x01\x01'                   # time limit 0, 50 x 50, 1 route, 1 unit
    printf '\x01\x08\x08'                           # route: 1 point, (8, 8)
    head -c 7500 /dev/zero                          # cells, patched below
    printf 'MAP\x00\x00\x00\x00\x00'
    printf '\x01\x00'                               # one object
    printf '\x08\x08\x00'                           # the commando at (8, 8)
    printf '\x01'                                   # on route 1
    printf '\x01'                                   # one target
    printf '\x02\x09\x09\x00'                       # GO, row 9, column 9, flag 0
    printf '\x00\x00'                               # reserved
    printf '\x00\x00'                               # no briefing
    printf '\x12'                                   # derived time limit 18
} >"$EXPECTED"
terrain() {  # column row kind
    patch_byte "$EXPECTED" $(( 8 + 3 * ($2 * 50 + $1) )) "\\x$3"
}
terrain 16 14 02                                     # by the keys and the wheel
for c in "3 0" "3 1" "3 2" "0 3" "1 3" "2 3"; do
    terrain $c 02                                    # the barrier
done
for r in 0 1 2; do
    for c in 0 1 2; do terrain $c $r 05; done        # the filled corner
done
terrain 30 30 05                                     # through the overview

same_bytes "$EXPECTED" "$SAVED" "NAV.MAP" 30    # more rows: the cells changed are spread out

echo "navigation: NAV.MAP holds the expected bytes"
echo "1 passed, 0 failed"
