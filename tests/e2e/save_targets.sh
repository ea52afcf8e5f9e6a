#!/usr/bin/env bash
# Every save lands in the right file and every key does what it says, in the
# real program under a real X server without a window manager: NEW gives an
# untitled mission that no save writes over the old file; Ctrl+S on a mission
# opened under another name asks for a name, one named on the command line
# but not there yet is saved under that name; a save through a symbolic link
# writes the file it names and keeps the link; a named pipe is never replaced
# (by the editor or by mission-tool, which writes into it); typed keys go to
# the Save dialog's name box; Escape closes every dialog and never ends the
# editor; Alt+Enter shows the whole picture in full screen and back. Every
# file is compared byte for byte before and after.
#
# usage: save_targets.sh <path-to-mission-editor> <source-dir>
set -u
NAME=save-targets
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" sha256sum mkfifo timeout
start_xvfb
SRC_DIR=$(readlink -f "$2")
TOOL="$(dirname "$EDITOR_BIN")/mission-tool"
[ -x "$TOOL" ] || fail "no mission-tool beside the editor"

NEW_BUTTON="224 190"; ERASE_ALL="100 82"

ctrl_s() {
    point 160 100
    xdotool keydown ctrl
    sleep 0.2
    xdotool key s
    sleep 0.2
    xdotool keyup ctrl
    sleep 1
}

title() { xdotool getwindowname "$WIN_ID"; }
expect_title() {  # title, when
    local t
    t=$(title)
    [ "$t" = "$1" ] || fail "the title reads \"$t\", not \"$1\", $2"
}

M="$WORK/missions"
R="$WORK/real"
mkdir -p "$R"
cp "$SRC_DIR/missions/DESERT.MAP" "$M/DESERT.MAP"
cp "$SRC_DIR/missions/DESERT.MAP" "$M/desert.json"
cp "$SRC_DIR/missions/HARBOUR.MAP" "$R/REAL.MAP"
ln -s ../real/REAL.MAP "$M/LINK.MAP"
mkfifo "$M/PIPE.MAP"
# The files no step may change, as they are now.
(cd "$WORK" && sha256sum missions/DESERT.MAP missions/desert.json >"$WORK/kept.sum")

# ---- NEW after opening DESERT.MAP: an untitled mission, asked for a name ----
start_editor "$WORK/editor1.log" DESERT.MAP
key space                               # the help picture
expect_title "DESERT.MAP - Mission editor" "once DESERT.MAP is open"
click $NEW_BUTTON
click $ERASE_ALL
expect_title "Untitled - Mission editor" "after NEW, ERASE ALL"
place_route_commando_go                 # a mission Save accepts
ctrl_s                                  # the Save dialog, since the mission has no file
typed "fresh"                           # straight into the name box, no click first
click $SELECTOR_OK
[ -f "$M/FRESH.MAP" ] || fail "Ctrl+S then a typed name wrote no FRESH.MAP (files: $(ls "$M"))"
expect_title "FRESH.MAP - Mission editor" "after the save"

# ---- Escape in every dialog closes it and never ends the editor ----
click $SETTINGS_BUTTON
tap Escape
still_running "Escape in the settings"
click $NEW_BUTTON                       # nothing unsaved: no question
tap Escape
still_running "Escape in the new-mission screen"
click $OPEN_BUTTON
tap Escape
still_running "Escape in Open"
click $SAVE_BUTTON
typed "other"
tap Escape
still_running "Escape in Save after typing"
[ -e "$M/OTHER.MAP" ] && fail "Escape in Save wrote OTHER.MAP"
# A refused name: the message, then the dialog again with the name, for mending.
click $SAVE_BUTTON
typed "longnamex"
click $SELECTOR_OK
message_box_shown || fail "no message for a name too long"
tap Escape                              # closes the message only
still_running "Escape closed the refusal"
message_box_shown && fail "the message stayed after Escape"
key BackSpace                           # typed straight on: LONGNAME
click $SELECTOR_OK
[ -f "$M/LONGNAME.MAP" ] || fail "the mended name was not saved (files: $(ls "$M"))"
# The editor's own pipe: never replaced by a file; the save is refused.
click $SAVE_BUTTON
typed "pipe"
click $SELECTOR_OK
message_box_shown || fail "no message when saving into a named pipe"
tap Escape
still_running "the refused pipe"
[ -p "$M/PIPE.MAP" ] || fail "PIPE.MAP is no longer a named pipe"

# ---- Alt+Enter without a window manager: the whole picture, and back ----
click $NEW_BUTTON
click $ERASE_ALL
xdotool key alt+Return
sleep 2
find_window
[ "$SCALE" -eq 4 ] && [ "$WIN_X" -eq 0 ] && [ "$WIN_Y" -eq 0 ] ||
    fail "full screen: window at $WIN_X,$WIN_Y scaled $SCALE"
click $SAVE_BUTTON                      # no target: Save's message, where the scaled picture shows it
message_box_shown || fail "in full screen the SAVE button (or the message) is not where the picture shows it"
tap Escape
xdotool key alt+Return
sleep 2
find_window
[ "$SCALE" -eq 3 ] || fail "back from full screen the picture is scaled $SCALE"
click $SAVE_BUTTON
message_box_shown || fail "back from full screen the SAVE button is not where the picture shows it"
tap Escape
still_running "full screen and back"
quit_editor "$WORK/editor1.log"

# ---- Ctrl+S on a mission opened as desert.json asks for a name ----
start_editor "$WORK/editor2.log" desert.json
key space
expect_title "desert.json - Mission editor" "with desert.json open"
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)                       # a change
ctrl_s                                  # not written back as desert.json: the dialog
typed "renamed"
click $SELECTOR_OK
[ -f "$M/RENAMED.MAP" ] || fail "Ctrl+S on desert.json did not ask for a name (files: $(ls "$M"))"
expect_title "RENAMED.MAP - Mission editor" "after saving desert.json's mission"
quit_editor "$WORK/editor2.log"

# ---- A file not there yet: the empty mission, which Ctrl+S saves under its name ----
start_editor "$WORK/editor-new.log" BRANDNEW.MAP
key space
expect_title "BRANDNEW.MAP - Mission editor" "for a file not there yet"
[ -e "$M/BRANDNEW.MAP" ] && fail "BRANDNEW.MAP was written before any save"
place_route_commando_go
ctrl_s
quit_editor "$WORK/editor-new.log"
expected_routed_mission "$WORK/brandnew-expected.map" ""
same_bytes "$WORK/brandnew-expected.map" "$M/BRANDNEW.MAP" "BRANDNEW.MAP, saved by Ctrl+S"

# ---- Ctrl+S through a link writes the file it names ----
# The same edit, once on a plain copy and once through the link.
cp "$SRC_DIR/missions/HARBOUR.MAP" "$M/COPY.MAP"
for file in COPY.MAP LINK.MAP; do
    start_editor "$WORK/editor-$file.log" "$file"
    key space
    click $TERRAIN_MODE
    click $PANEL_ROW_2
    click $(cell 1 1)
    ctrl_s
    quit_editor "$WORK/editor-$file.log"
done
[ -L "$M/LINK.MAP" ] || fail "LINK.MAP is no longer a link"
[ "$(readlink "$M/LINK.MAP")" = "../real/REAL.MAP" ] || fail "LINK.MAP points elsewhere now"
cmp -s "$SRC_DIR/missions/HARBOUR.MAP" "$M/COPY.MAP" && fail "the edit changed no byte of COPY.MAP"
same_bytes "$M/COPY.MAP" "$R/REAL.MAP" "REAL.MAP, saved through LINK.MAP,"
[ "$(ls -A "$R")" = "REAL.MAP" ] || fail "a file beside REAL.MAP was left: $(ls -A "$R")"
ls -A "$M" | grep -q '\.MAP\.' && fail "a temporary file was left in missions: $(ls -A "$M")"

# ---- mission-tool into a real named pipe, a link and standard output ----
timeout 20 cat "$M/PIPE.MAP" >"$WORK/from-pipe.json" &
reader=$!
"$TOOL" export "$M/DESERT.MAP" "$M/PIPE.MAP" || fail "mission-tool export into a named pipe failed"
wait "$reader" || fail "nothing read from the pipe"
[ -p "$M/PIPE.MAP" ] || fail "mission-tool replaced the named pipe"
"$TOOL" export "$M/DESERT.MAP" - >"$WORK/from-stdout.json" || fail "mission-tool export to - failed"
cmp "$WORK/from-pipe.json" "$WORK/from-stdout.json" || fail "the pipe and standard output got different bytes"
"$TOOL" export "$M/DESERT.MAP" /dev/stdout | cat >"$WORK/from-dev-stdout.json"
cmp "$WORK/from-pipe.json" "$WORK/from-dev-stdout.json" || fail "/dev/stdout got different bytes"
ln -s ../real/TOOL.json "$M/TOOL-LINK.json"
"$TOOL" export "$M/DESERT.MAP" "$M/TOOL-LINK.json" || fail "mission-tool export through a link failed"
[ -L "$M/TOOL-LINK.json" ] || fail "mission-tool replaced the link"
cmp "$WORK/from-pipe.json" "$R/TOOL.json" || fail "the file the link names got different bytes"

(cd "$WORK" && sha256sum -c --quiet "$WORK/kept.sum") || fail "a file no step saved to has changed"
echo "save_targets: NEW, Ctrl+S, links, pipes, Escape in dialogs and full screen all leave every file as they should"
