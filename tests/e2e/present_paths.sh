#!/usr/bin/env bash
# Both ways to the window show the same screen: the editor's own scaling into
# the window surface, which sends only the part of the frame that changed, and
# SDL's accelerated renderer, which draws the whole frame every time. The
# whole X screen is compared after the start, after edits and pointer moves
# (many partial updates), after resizes to letterboxed windows of scale 3
# and 4, and in a window smaller than the picture.
#
# usage: present_paths.sh <path-to-mission-editor> <source-dir>
set -u
NAME=present_paths
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb
cp "$2/missions/DESERT.MAP" "$EDITOR_DIR/"

snap() {  # path, state
    sleep 1
    cp "$WORK/screen/Xvfb_screen0" "$WORK/$1-$2.xwd"
}

for path in surface accelerated; do
    if [ "$path" = accelerated ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
    start_editor "$WORK/editor-$path.log" DESERT.MAP
    snap "$path" help
    key space
    point 160 100
    snap "$path" main
    click $PANEL_ROW_2
    click $(cell 1 1)
    click $(cell 2 1)
    point 150 60
    snap "$path" painted
    xdotool windowsize "$WIN_ID" 1100 700
    point 150 70
    snap "$path" resized
    xdotool windowsize "$WIN_ID" 1280 1024
    point 150 80
    snap "$path" large
    # Smaller than the picture (no window manager keeps the least size):
    # its middle part shows.
    xdotool windowsize "$WIN_ID" 300 180
    snap "$path" small
    xdotool windowsize "$WIN_ID" 960 600
    quit_editor "$WORK/editor-$path.log"
    rm -f "$EDITOR_DIR"/RECOVER*.MAP
done
unset SDL_RENDER_DRIVER

# The colours of every pixel of the screen (the fourth byte of an XWD pixel
# is padding, which one way leaves 0 and the other fills).
colours() { od -A n -v -t x1 -w4 -j "$(( $(od -A n -t u4 --endian=big -N 4 "$1") ))" "$1" | cut -c1-9; }
for state in help main painted resized large small; do
    cmp -s <(colours "$WORK/surface-$state.xwd") <(colours "$WORK/accelerated-$state.xwd") ||
        fail "the screen differs between the two ways to the window: $state"
done
# The states differ from each other, so the comparison saw each one.
cmp -s "$WORK/surface-main.xwd" "$WORK/surface-painted.xwd" && fail "painting changed nothing on the screen"
cmp -s "$WORK/surface-painted.xwd" "$WORK/surface-resized.xwd" && fail "the resize changed nothing on the screen"
echo "present_paths: both ways to the window show the same screen in every state"
