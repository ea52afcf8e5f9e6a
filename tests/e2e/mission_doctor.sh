#!/usr/bin/env bash
# The real program in a real X server, driven by real X input: shrink a sample
# mission until an object falls off the map, see the panel say so, open the
# problem list with F2, click the problem (which edits nothing), then Save
# asks about the error: NO writes nothing, YES saves, and the file holds the
# sample with its bottom rows gone and the object kept outside.
#
# usage: mission_doctor.sh <path-to-mission-editor> <source-dir>
set -u
NAME=mission-doctor
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" python3
start_xvfb

SAMPLE="$2/missions/DESERT.MAP"
MISSION="$EDITOR_DIR/DESERT.MAP"
cp "$SAMPLE" "$MISSION"

ROW_REMOVE="181 188"                    # the upper row arrow drops the bottom row
NAME_STRIP_Y=173
PROBLEM_ROW_0="100 28"

# The name strip of the bottom panel, as colours along one of its rows.
name_strip() {
    local x
    for x in $(seq 146 3 284); do pixel "$x" $NAME_STRIP_Y; done | tr '\n' ' '
}

# A box drawn as the editor's dialogs are: one face colour, light top and
# left edges, dark bottom and right edges. Arguments: two face points, two
# light points, two dark points.
box_shown() {
    local f1 f2 l1 l2 d1 d2
    f1=$(pixel $1 $2) f2=$(pixel $3 $4) l1=$(pixel $5 $6) l2=$(pixel $7 $8) d1=$(pixel $9 ${10}) d2=$(pixel ${11} ${12})
    [ "$f1" = "$f2" ] && [ "$l1" = "$l2" ] && [ "$d1" = "$d2" ] &&
        [ "$f1" != "$l1" ] && [ "$f1" != "$d1" ] && [ "$l1" != "$d1" ]
}
problem_list_shown() { box_shown 10 100 270 150 8 100 100 8 279 100 100 165; }
question_shown() { box_shown 60 80 260 62 100 55 50 70 100 104 269 70; }

start_editor "$WORK/editor.log" DESERT.MAP
key space                               # the help picture
point 160 100
BEFORE=$(name_strip)

# Rows 21..23 go: the commando stands in row 21.
click $ROW_REMOVE
click $ROW_REMOVE
[ "$(name_strip)" = "$BEFORE" ] || fail "a note came while nothing was left outside the map"
click $ROW_REMOVE
point 160 100
[ "$(name_strip)" != "$BEFORE" ] || fail "no note on the panel when the commando fell off the map"
sleep 3
[ "$(name_strip)" = "$BEFORE" ] || fail "the note did not go by itself"

tap F2
problem_list_shown || fail "F2 shows no problem list"
click $PROBLEM_ROW_0                    # over the map, in GROUND mode: paints nothing
problem_list_shown && fail "a click on the problem left the list open"
still_running "the problem's click"

click $SAVE_BUTTON
question_shown || fail "Save did not ask about the error"
key n
question_shown && fail "N left the question open"
cmp -s "$SAMPLE" "$MISSION" || fail "NO wrote the mission"

click $SAVE_BUTTON
question_shown || fail "Save did not ask again"
key y
click $SELECTOR_OK                      # the name box holds DESERT.MAP
quit_editor "$WORK/editor.log"

# The sample with three rows fewer: the height byte and the cells of those
# rows; everything else, the commando outside included, as it was.
EXPECTED="$WORK/expected.map"
python3 - "$SAMPLE" "$EXPECTED" <<'EOF' || fail "cannot build the expected file"
import sys
data = open(sys.argv[1], "rb").read()
width, height, routes = data[1], data[2], data[3]
at = 5
for _ in range(routes):
    at += 1 + 2 * data[at]
kept = 3 * width * (height - 3)
out = data[:2] + bytes([height - 3]) + data[3:at] + data[at:at + kept] + data[at + 3 * width * height:]
open(sys.argv[2], "wb").write(out)
EOF
same_bytes "$EXPECTED" "$MISSION" "DESERT.MAP"

echo "mission_doctor: the note, the list, its click and Save's question work, and DESERT.MAP holds the expected bytes"
