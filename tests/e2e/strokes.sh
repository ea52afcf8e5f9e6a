#!/usr/bin/env bash
# Strokes in the real program under a real X server: wall in a 6 x 4
# building with one Shift+drag outline, fill its floor with one Shift+drag
# rectangle, replace one terrain across the mission with Ctrl+Shift+click,
# save, and compare the bytes with the mission expected (the strokes done
# again in Python on the export of the mission saved before, written back
# through mission-tool import, the editor's own save).
#
# usage: strokes.sh <path-to-mission-editor> <source-dir>
set -u
NAME=strokes
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" /usr/bin/python3
start_xvfb
TOOL="$(dirname "$EDITOR_BIN")/mission-tool"
[ -x "$TOOL" ] || fail "no mission-tool beside the editor"
PANEL_ROW_3="306 88"; PANEL_ROW_5="306 120"

# A drag with the modifiers held from its press to its release.
drag_with() {  # modifiers x0 y0 x1 y1
    point "$2" "$3"
    xdotool keydown "$1"
    sleep 0.3
    xdotool mousedown 1
    sleep "$PAUSE"
    point $(( ($2 + $4) / 2 )) $(( ($3 + $5) / 2 ))
    sleep "$PAUSE"
    point "$4" "$5"
    sleep "$PAUSE"
    xdotool mouseup 1
    sleep 0.3
    xdotool keyup "$1"
    sleep "$PAUSE"
}

start_editor "$WORK/editor.log"
key space                               # the help picture
edit_sample_mission                     # terrain 2 at (1, 1), a wall right of (3, 4), a route, the commando, GO at (7, 2)
save_as "before"
click $WALLS_MODE                       # the first wall kind is selected
drag_with shift $(cell 6 2 5 5) $(cell 11 5 5 5)     # the outline of (6, 2) to (11, 5)
click $TERRAIN_MODE
click $PANEL_ROW_5
drag_with shift $(cell 6 2) $(cell 11 5)             # its floor: terrain 5
click $PANEL_ROW_3
drag_with ctrl+shift $(cell 0 0) $(cell 0 0)         # every cell of terrain 0 takes terrain 3
save_as "strokes"
still_running "the strokes"
quit_editor "$WORK/editor.log"

MISSIONS="$WORK/missions"
"$TOOL" export "$MISSIONS/BEFORE.MAP" "$WORK/before.json" || fail "mission-tool export"
/usr/bin/python3 - "$WORK/before.json" "$WORK/expected.json" <<'PY' || fail "the expected mission could not be made"
import json, sys
m = json.load(open(sys.argv[1]))
for c in range(6, 12):
    m["bottomWalls"][1][c] = m["bottomWalls"][5][c] = 1
for r in range(2, 6):
    m["rightWalls"][r][5] = m["rightWalls"][r][11] = 1
for r in range(2, 6):
    for c in range(6, 12):
        m["terrain"][r][c] = 5
m["terrain"] = [[3 if t == 0 else t for t in row] for row in m["terrain"]]
json.dump(m, open(sys.argv[2], "w"))
PY
"$TOOL" import "$WORK/expected.json" "$WORK/EXPECTED.MAP" 2>"$WORK/import.log" || fail "mission-tool import: $(cat "$WORK/import.log")"
[ -f "$MISSIONS/STROKES.MAP" ] || fail "STROKES.MAP was not written (files: $(ls "$MISSIONS"))"
same_bytes "$WORK/EXPECTED.MAP" "$MISSIONS/STROKES.MAP" "STROKES.MAP"
echo "strokes: a building walled and floored in two strokes and a terrain replaced, saved byte for byte"
