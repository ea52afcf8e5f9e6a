#!/usr/bin/env bash
# A folder of 40 missions in the real program under a real X server: Open,
# the wheel down the list, a click on a name far down, OK, then Save under a
# new name; the new file must hold the opened one's bytes.
#
# usage: many_files.sh <path-to-mission-editor> <source-dir>
set -u
NAME=many-files
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

# 40 sound missions that differ in their first byte (the time limit).
BASE="$WORK/base.map"
expected_routed_mission "$BASE" ""
for i in $(seq 0 39); do
    file=$(printf '%s/missions/M%02d.MAP' "$WORK" "$i")
    cp "$BASE" "$file"
    patch_byte "$file" 0 "$(printf '\\x%02x' "$i")"
done

start_editor "$WORK/editor.log"
key space                               # the help picture
click $OPEN_BUTTON
point 80 80                             # over the list
xdotool click --repeat 10 --delay 100 5 # ten notches down: three names each
sleep "$PAUSE"
click 80 93                             # the sixth row: M35.MAP
click $SELECTOR_OK
save_as "copy"
quit_editor "$WORK/editor.log"

COPY="$WORK/missions/COPY.MAP"
[ -f "$COPY" ] || fail "COPY.MAP was not written (files: $(ls "$WORK/missions" | tr '\n' ' '))"
same_bytes "$WORK/missions/M35.MAP" "$COPY" "COPY.MAP"
echo "many_files: M35.MAP, opened from far down a list of 40, saved as COPY.MAP with the same bytes"
