#!/usr/bin/env bash
# The installed programs, as a designer gets them: install into a scratch
# prefix, then from an unrelated directory render and check the installed
# samples with the installed tool, and start the installed editor under a
# real X server with a sample mission as its argument (then with a directory)
# and save through the dialogs.
#
# usage: installed.sh <path-to-mission-editor> <source-dir>
set -u

BUILD=$(dirname "$(readlink -f "$1")")
SRC=$(readlink -f "$2")
WORK=$(mktemp -d /tmp/e2e-installed-XXXXXX)
XVFB_PID=""
EDITOR_PID=""
WATCHDOG_PID=""
TIME_LIMIT=${E2E_TIME_LIMIT:-240}  # CTest ends the test hard at 300 s

stop() {  # pid: TERM, a moment's grace, then KILL
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 20); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
}

cleanup() {
    [ -n "$WATCHDOG_PID" ] && kill "$WATCHDOG_PID" 2>/dev/null
    [ -n "$EDITOR_PID" ] && stop "$EDITOR_PID"
    if [ -n "$XVFB_PID" ]; then
        stop "$XVFB_PID"
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*" >&2
    for log in "$WORK"/*.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -40 "$log"; } >&2
    done
    exit 1
}

for tool in Xvfb xdotool xprop cmp cmake; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
done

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
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87"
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

# ---- A display of our own (see open_save.sh) ----
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
DISPLAY_NUMBER=$(head -n 1 "$WORK/display")
[ -n "$DISPLAY_NUMBER" ] || fail "Xvfb gave no display number in 10 s"
export DISPLAY=":$DISPLAY_NUMBER"
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
(
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$TIME_LIMIT" </dev/null >/dev/null 2>&1 &
    sleeper=$!
    wait "$sleeper" || exit 0
    echo "FAIL: no result after $TIME_LIMIT s" >&2
    kill "$XVFB_PID" 2>/dev/null
    kill -TERM $$ 2>/dev/null
) &
WATCHDOG_PID=$!
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy

# ---- Driving the editor ----
WIN_ID="" WIN_X=0 WIN_Y=0 OFF_X=0 OFF_Y=0 SCALE=1
PAUSE=0.5

find_window() {
    local X="" Y="" WIDTH=0 HEIGHT=0 SCREEN="" WINDOW=""
    for _ in $(seq 120); do
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended at start-up"
        WIN_ID=$(xdotool search --onlyvisible --name 'Mission editor' 2>/dev/null | tail -1)
        if [ -n "$WIN_ID" ]; then
            eval "$(xdotool getwindowgeometry --shell "$WIN_ID" 2>/dev/null)"
            [ -n "$X" ] && [ "$WIDTH" -ge 320 ] && [ "$HEIGHT" -ge 200 ] && break
        fi
        sleep 0.5
    done
    [ -n "$X" ] && [ "$WIDTH" -ge 320 ] || fail "no editor window after 60 s"
    WIN_X=$X WIN_Y=$Y
    SCALE=$(( WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200 ))
    OFF_X=$(( (WIDTH - 320 * SCALE) / 2 ))
    OFF_Y=$(( (HEIGHT - 200 * SCALE) / 2 ))
}

start_editor() {  # log, argument: the installed editor, started from $ELSEWHERE
    (cd "$ELSEWHERE" && exec "$P/bin/mission-editor" "$2") >"$1" 2>&1 &
    EDITOR_PID=$!
    find_window
    sleep 2
    find_window
    point 160 100
}

point() {
    xdotool mousemove $(( WIN_X + OFF_X + $1 * SCALE + SCALE / 2 )) $(( WIN_Y + OFF_Y + $2 * SCALE + SCALE / 2 ))
    sleep 0.1
}

click() {
    point "$1" "$2"
    xdotool mousedown 1
    sleep "$PAUSE"
    xdotool mouseup 1
    sleep "$PAUSE"
}

key() {
    xdotool key "$1"
    sleep "$PAUSE"
}

typed() {
    xdotool type --delay 80 "$1"
    sleep "$PAUSE"
}

quit_editor() {
    point 160 100
    xdotool keydown Escape
    sleep "$PAUSE"
    xdotool keyup Escape
    for _ in $(seq 60); do
        kill -0 "$EDITOR_PID" 2>/dev/null || break
        sleep 0.5
    done
    kill -0 "$EDITOR_PID" 2>/dev/null && fail "Escape did not end the editor"
    wait "$EDITOR_PID"
    local status=$?
    EDITOR_PID=""
    [ "$status" -ne 86 ] && [ "$status" -ne 87 ] || fail "sanitizer report (status $status)"
    [ "$status" -eq 1 ] || fail "a quit with Escape ends with status 1, not $status"
}

save_as() {  # name typed into the file selector
    click 263 190                      # SAVE
    click 80 130                       # the name box
    typed "$1"
    key Return
    click 70 140                       # OK
}

# ---- A sample mission as the argument: it is open, and Save writes beside it ----
start_editor "$WORK/editor1.log" "$SHARE/missions/DESERT.MAP"
# The window carries the application icon.
xprop -id "$WIN_ID" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' || fail "the window has no 64 x 64 icon"
key space                              # the help picture
save_as "copy"                         # the selector opens only for a mission with targets, objects and routes
quit_editor
[ -f "$SHARE/missions/COPY.MAP" ] || fail "COPY.MAP is not beside the opened mission (files: $(ls "$SHARE/missions"))"
cmp "$SHARE/missions/COPY.MAP" "$SRC/missions/DESERT.MAP" || fail "COPY.MAP differs from DESERT.MAP"
[ -z "$(ls "$ELSEWHERE"/*.MAP 2>/dev/null)" ] || fail "a mission was written in the directory the editor started in"

# ---- A directory as the argument: Open lists it and Save writes there ----
MINE="$WORK/my missions"
mkdir -p "$MINE"
cp "$SRC/missions/VILLAGE.MAP" "$MINE/V.MAP"
start_editor "$WORK/editor2.log" "$MINE"
key space
click 263 178                          # OPEN
click 80 58                            # the first (only) name: V.MAP
click 70 140                           # OK
save_as "second"
quit_editor
[ -f "$MINE/SECOND.MAP" ] || fail "SECOND.MAP was not written in the directory given (files: $(ls "$MINE"))"
cmp "$MINE/SECOND.MAP" "$MINE/V.MAP" || fail "SECOND.MAP differs from the mission opened"

echo "installed: render and check from the install, COPY.MAP and SECOND.MAP written where the editor was told"
echo "1 passed, 0 failed"
