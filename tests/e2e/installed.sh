#!/usr/bin/env bash
# The installed programs, as a designer gets them: install into a scratch
# prefix, then from an unrelated directory render and check the installed
# samples with the installed tool, and start the installed editor under a
# real X server with a sample mission as its argument (then with a directory)
# and save through the dialogs.
#
# usage: installed.sh <path-to-mission-editor> <source-dir>
set -u
NAME=installed
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" xprop cmake
SHOWN_LOGS='*.log'  # the install's and the tool's logs too
BUILD=$(dirname "$EDITOR_BIN")
SRC=$(readlink -f "$2")

# ---- Install ----
P="$WORK/prefix"
cmake --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 || fail "cmake --install failed"
SHARE="$P/share/mission-editor"
for f in bin/mission-editor bin/mission-tool share/mission-editor/mission-editor.res \
         share/mission-editor/missions/DESERT.MAP share/mission-editor/missions/HARBOUR.MAP \
         share/mission-editor/missions/VILLAGE.MAP share/applications/mission-editor.desktop \
         share/man/man1/mission-editor.1 share/man/man1/mission-tool.1 share/doc/mission-editor/README.md; do
    [ -s "$P/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
    icon="$P/share/icons/hicolor/${size}x${size}/apps/mission-editor.png"
    [ -s "$icon" ] || fail "not installed: $icon"
    # PNG signature, then the IHDR width and height.
    [ "$(od -A n -t x1 -j 16 -N 8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
        fail "$icon is not $size x $size"
done

# ---- The installed tool, from a directory that has nothing to do with either tree ----
ELSEWHERE="$WORK/elsewhere"
mkdir -p "$ELSEWHERE"
cd "$ELSEWHERE" || fail "no $ELSEWHERE"
unset MISSION_EDITOR_DATA
"$BUILD/mission-tool" render "$SRC/missions/DESERT.MAP" "$WORK/build-tree.png" || fail "the build tree's render failed"
"$P/bin/mission-tool" render "$SHARE/missions/DESERT.MAP" desert.png 2>"$WORK/render.log" ||
    fail "the installed render failed"
cmp desert.png "$WORK/build-tree.png" || fail "the installed render differs from the build tree's"
"$P/bin/mission-tool" check "$SHARE"/missions/*.MAP >"$WORK/check.out" 2>"$WORK/check.log" ||
    fail "the installed check failed: $(cat "$WORK/check.out")"
[ "$(grep -c ': ok$' "$WORK/check.out")" -eq 3 ] || fail "check did not pass the three samples: $(cat "$WORK/check.out")"
# The art taken apart and packed again by the installed tool is the installed archive.
"$P/bin/mission-tool" unpack "$SHARE/mission-editor.res" art 2>"$WORK/unpack.log" || fail "the installed unpack failed"
"$P/bin/mission-tool" pack art packed.res 2>"$WORK/pack.log" || fail "the installed pack failed"
cmp packed.res "$SHARE/mission-editor.res" || fail "the installed pack differs from the installed archive"
rm -rf art packed.res desert.png

# ---- The installed editor, started from $ELSEWHERE ----
start_xvfb
EDITOR_BIN="$P/bin/mission-editor"
EDITOR_DIR=$ELSEWHERE

# ---- A sample mission as the argument: it is open, and Save writes beside it ----
start_editor "$WORK/editor1.log" "$SHARE/missions/DESERT.MAP"
# The window carries the application icon.
xprop -id "$WIN_ID" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' || fail "the window has no 64 x 64 icon"
key space                              # the help picture
save_as "copy"                         # the selector opens only for a mission with targets, objects and routes
quit_editor "$WORK/editor1.log"
[ -f "$SHARE/missions/COPY.MAP" ] || fail "COPY.MAP is not beside the opened mission (files: $(ls "$SHARE/missions"))"
cmp "$SHARE/missions/COPY.MAP" "$SRC/missions/DESERT.MAP" || fail "COPY.MAP differs from DESERT.MAP"
[ -z "$(ls "$ELSEWHERE"/*.MAP 2>/dev/null)" ] || fail "a mission was written in the directory the editor started in"

# ---- A directory as the argument: Open lists it and Save writes there ----
MINE="$WORK/my missions"
mkdir -p "$MINE"
cp "$SRC/missions/VILLAGE.MAP" "$MINE/V.MAP"
start_editor "$WORK/editor2.log" "$MINE"
key space
click $OPEN_BUTTON
click $SELECTOR_ROW_0                  # the first (only) name: V.MAP
click $SELECTOR_OK
save_as "second"
quit_editor "$WORK/editor2.log"
[ -f "$MINE/SECOND.MAP" ] || fail "SECOND.MAP was not written in the directory given (files: $(ls "$MINE"))"
cmp "$MINE/SECOND.MAP" "$MINE/V.MAP" || fail "SECOND.MAP differs from the mission opened"

echo "installed: render and check from the install, COPY.MAP and SECOND.MAP written where the editor was told"
echo "1 passed, 0 failed"
