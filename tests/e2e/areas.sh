#!/usr/bin/env bash
# Whole areas in the real program under a real X server: select an area of
# the sample mission with Ctrl+drag, copy it, paste it twice elsewhere, clear
# one cell with Delete, save, and compare the saved mission with the one
# expected; then copy in that window, read the desktop clipboard with xclip,
# paste it in a second editor window started beside it, save and compare.
#
# usage: areas.sh <path-to-mission-editor> <source-dir>
set -u
NAME=areas
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" xclip /usr/bin/python3
start_xvfb
TOOL="$(dirname "$EDITOR_BIN")/mission-tool"
[ -x "$TOOL" ] || fail "no mission-tool beside the editor"
PANEL_ROW_1="306 50"

# A drag with Ctrl held from its press to its release.
ctrl_drag() {  # x0 y0 x1 y1
    point "$1" "$2"
    xdotool keydown ctrl
    sleep 0.3
    xdotool mousedown 1
    sleep "$PAUSE"
    point "$3" "$4"
    sleep "$PAUSE"
    xdotool mouseup 1
    sleep 0.3
    xdotool keyup ctrl
    sleep "$PAUSE"
}

export_json() {  # mission, json
    "$TOOL" export "$1" "$2" || fail "mission-tool export $1"
}

# Applies to the mission of a JSON export, in Python, what the editor's
# paste does, and compares the result with a saved mission's export.
check_paste() {  # before.json area.json after.json keep_routes unit_route "col,row ..." [clear "col,row,terrain"]
    /usr/bin/python3 - "$@" <<'PY' || fail "the saved mission is not the one expected"
import json, sys
before, area, after, keep, unit_route, places = sys.argv[1:7]
clears = sys.argv[7:]
m = json.load(open(before)); a = json.load(open(area)); got = json.load(open(after))
w, h = a["width"], a["height"]
for place in places.split():
    c0, r0 = map(int, place.split(","))
    for r in range(h):
        for c in range(w):
            m["terrain"][r0 + r][c0 + c] = a["terrain"][r][c]
            m["bottomWalls"][r0 + r][c0 + c] = a["bottomWalls"][r][c]
            m["rightWalls"][r0 + r][c0 + c] = a["rightWalls"][r][c]
    if "topWalls" in a and r0 > 0:
        for c in range(w): m["bottomWalls"][r0 - 1][c0 + c] = a["topWalls"][c]
    if "leftWalls" in a and c0 > 0:
        for r in range(h): m["rightWalls"][r0 + r][c0 - 1] = a["leftWalls"][r]
    for o in a["objects"]:
        if o["type"] == 0: continue
        route = (o["route"] if keep == "keep" else int(unit_route)) if o["type"] < 20 else 0
        m["objects"].append({"x": c0 + o["x"], "y": r0 + o["y"], "type": o["type"], "route": route})
for clear in clears:
    c, r, t = map(int, clear.split(","))
    m["terrain"][r][c] = t
    m["bottomWalls"][r][c] = m["rightWalls"][r][c] = 0
    if r > 0: m["bottomWalls"][r - 1][c] = 0
    if c > 0: m["rightWalls"][r][c - 1] = 0
    m["objects"] = [o for i, o in enumerate(m["objects"]) if i == 0 or (o["x"], o["y"]) != (c, r)]
if m != got:
    for key in m:
        if m[key] != got.get(key):
            print("differs in %s:\n expected %s\n saved    %s" % (key, str(m[key])[:600], str(got.get(key))[:600]))
    sys.exit(1)
PY
}

# ---- One window: copy, paste twice, delete a cell ----
start_editor "$WORK/editor.log"
key space                               # the help picture
edit_sample_mission                     # terrain 2 at (1, 1), a wall right of (3, 4), a route, the commando, GO at (7, 2)
click $OBJECTS_MODE
click $PANEL_ROW_2
click $(cell 2 2)                       # a unit at (2, 2), on route 1
click $(cell 2 2)                       # and another in the same cell
click $PANEL_ROW_1
click $(cell 3 4)
click $WALLS_MODE
click $(cell 0 2 16 5)                  # a wall on the area's left side: right edge of (0, 2)
click $(cell 2 0 5 14)                  # and on its top side: bottom edge of (2, 0)
save_as "before"
ctrl_drag $(cell 1 1) $(cell 3 4)       # the area (1, 1) to (3, 4)
key ctrl+c
point $(cell 6 1)
key ctrl+v
click $(cell 6 1)                       # placed at (6, 1)
click $(cell 9 5)                       # and at (9, 5)
xdotool mousedown 3; sleep "$PAUSE"; xdotool mouseup 3; sleep "$PAUSE"   # a right click drops the stamp
ctrl_drag $(cell 11 8) $(cell 11 8)     # one cell: (11, 8), the pasted (3, 4)
key Delete
save_as "areas"
still_running "copy, paste and delete"

MISSIONS="$WORK/missions"
export_json "$MISSIONS/BEFORE.MAP" "$WORK/before.json"
export_json "$MISSIONS/AREAS.MAP" "$WORK/areas.json"
"$TOOL" export --area 1,1,3,4 "$MISSIONS/BEFORE.MAP" "$WORK/area.json" || fail "export --area"
check_paste "$WORK/before.json" "$WORK/area.json" "$WORK/areas.json" keep 0 "6,1 9,5" "11,8,2"

# ---- The desktop clipboard and a second window ----
ctrl_drag $(cell 1 1) $(cell 3 4)
key ctrl+c
xclip -o -selection clipboard >"$WORK/clipboard.json" 2>"$WORK/xclip.log" || fail "xclip read no clipboard: $(cat "$WORK/xclip.log")"
"$TOOL" export --area 1,1,3,4 "$MISSIONS/AREAS.MAP" "$WORK/area2.json" || fail "export --area"
cmp -s "$WORK/clipboard.json" "$WORK/area2.json" || fail "the clipboard does not hold export --area's text"

FIRST_PID=$EDITOR_PID FIRST_WIN=$WIN_ID
mkdir -p "$WORK/second"
EDITOR_DIR="$WORK/second"
(cd "$EDITOR_DIR" && exec "$EDITOR_BIN") >"$WORK/editor2.log" 2>&1 &
EDITOR_PID=$!
for _ in $(seq 120); do
    kill -0 "$EDITOR_PID" 2>/dev/null || fail "the second editor ended at start-up"
    SECOND_WIN=$(xdotool search --onlyvisible --name 'Mission editor$' 2>/dev/null | grep -vx "$FIRST_WIN" | tail -1)
    [ -n "$SECOND_WIN" ] && break
    sleep 0.5
done
[ -n "$SECOND_WIN" ] || fail "no second editor window"
sleep 2
xdotool windowmove "$SECOND_WIN" 320 424   # beside and below the first, wholly on the screen
sleep 1
# The geometry of the second window, for the helpers.
eval "$(xdotool getwindowgeometry --shell "$SECOND_WIN")"
WIN_ID=$SECOND_WIN WIN_X=$X WIN_Y=$Y
SCALE=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
OFF_X=$(( (WIDTH - 320 * SCALE) / 2 )) OFF_Y=$(( (HEIGHT - 200 * SCALE) / 2 ))
point 160 100
xdotool windowfocus "$SECOND_WIN"
sleep 0.3
key space                               # its help picture
place_route_commando_go                 # a route, the commando on it, a GO target: a mission Save takes
save_as "second0"
point $(cell 8 5)
key ctrl+v
click $(cell 8 5)
save_as "second"
still_running "the paste in the second window"
export_json "$EDITOR_DIR/SECOND0.MAP" "$WORK/second0.json"
export_json "$EDITOR_DIR/SECOND.MAP" "$WORK/second.json"
# Another mission: its units take the route selected there (route 1, just drawn).
check_paste "$WORK/second0.json" "$WORK/clipboard.json" "$WORK/second.json" other 1 "8,5"
tap Escape                              # drops the stamp that still floats
still_running "the Escape that drops the stamp"
quit_editor "$WORK/editor2.log"

# Back to the first window: Escape ends its selection, then the editor.
EDITOR_PID=$FIRST_PID
eval "$(xdotool getwindowgeometry --shell "$FIRST_WIN")"
WIN_ID=$FIRST_WIN WIN_X=$X WIN_Y=$Y
xdotool windowfocus "$FIRST_WIN"
point 160 100
tap Escape
still_running "the Escape that ends the selection"
quit_editor "$WORK/editor.log"
echo "areas: an area pasted twice and a cell deleted, and pasted in a second window from the desktop clipboard"
