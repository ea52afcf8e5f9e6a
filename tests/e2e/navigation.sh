#!/usr/bin/env bash
# The real program in a real X server, driven by real X input: move about the
# map with the arrow keys, Shift+arrows, Home and the mouse wheel (Shift for
# columns), jump through the whole-map overview, fill an area with Shift+click,
# turn the help's page with a click, save, and check the file byte for byte.
#
# usage: navigation.sh <path-to-mission-editor> <source-dir>
set -u

EDITOR_BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/e2e-navigation-XXXXXX)
XVFB_PID=""
EDITOR_PID=""
WATCHDOG_PID=""
# CTest ends the test hard after 300 s, which would leave the X server, the
# editor and $WORK behind: give up well before that, through the cleanup.
TIME_LIMIT=${E2E_TIME_LIMIT:-240}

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
    # What the screen showed, for a person to look at.
    if [ -n "$XVFB_PID" ] && command -v import >/dev/null; then
        import -window root "${TMPDIR:-/tmp}/navigation-failure.png" 2>/dev/null &&
            echo "screen: ${TMPDIR:-/tmp}/navigation-failure.png" >&2
    fi
    for log in "$WORK"/editor*.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -40 "$log"; } >&2
    done
    exit 1
}

for tool in Xvfb xdotool cmp od; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
done
[ -x "$EDITOR_BIN" ] || fail "no editor at $1"

# ---- A display of our own ----
# Xvfb takes the first free display number itself and writes it to fd 3 once
# it accepts clients, so runs side by side never pick (or stop) each other's.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
done
DISPLAY_NUMBER=$(head -n 1 "$WORK/display")
[ -n "$DISPLAY_NUMBER" ] || fail "Xvfb gave no display number in 10 s"
export DISPLAY=":$DISPLAY_NUMBER"
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"

# Past the time limit the X server goes first, so that no X client (the
# editor, a hung xdotool) can keep the script from reaching its cleanup.
# The sleep holds none of the test's output open, so CTest need not wait for it.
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

# SDL wants a runtime directory; one of our own keeps its complaint out of the logs.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Sanitizer reports must not pass for the editor's own exit status.
# Leaks inside the system libraries (D-Bus, the X client) are not ours to find.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87"
export SDL_AUDIODRIVER=dummy

# ---- Driving the editor ----
WIN_X=0 WIN_Y=0 OFF_X=0 OFF_Y=0 SCALE=1
PAUSE=0.5

# The window of the running editor: sets WIN_X, WIN_Y, SCALE, OFF_X, OFF_Y.
find_window() {
    local wid="" X="" Y="" WIDTH=0 HEIGHT=0 SCREEN="" WINDOW=""
    for _ in $(seq 120); do
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended at start-up"
        wid=$(xdotool search --onlyvisible --name 'Mission editor$' 2>/dev/null | tail -1)
        if [ -n "$wid" ]; then
            eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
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

start_editor() {
    local log=$1
    (cd "$WORK/missions" && exec "$EDITOR_BIN") >"$log" 2>&1 &
    EDITOR_PID=$!
    find_window
    # Under the sanitizers start-up is slow: look again once the window has
    # settled, in case it was placed or sized after it first showed.
    sleep 2
    find_window
    point 160 100
}

# Frame pixel (x, y) to the middle of its screen square.
point() {
    xdotool mousemove $(( WIN_X + OFF_X + $1 * SCALE + SCALE / 2 )) $(( WIN_Y + OFF_Y + $2 * SCALE + SCALE / 2 ))
    sleep 0.1
}

# The loop reads the mouse once per frame: hold the button for several frames.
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

# A key pressed for a moment, long enough for the loop to see it held.
tap() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep "$PAUSE"
}

still_running() {
    kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended after $1"
}

typed() {
    xdotool type --delay 80 "$1"
    sleep "$PAUSE"
}

quit_editor() {
    # The loop tests the Escape key's bit once per pass: hold the key down
    # across several passes, as a person does.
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
    [ "$status" -lt 128 ] || fail "the editor died of a signal (status $status)"
    [ "$status" -eq 1 ] || fail "a quit with Escape ends with status 1, not $status"
    ! grep -q "Sanitizer" "$1" || fail "sanitizer report"
}

# Places in the frame (pixels).
ROUTES_MODE="60 178"; OBJECTS_MODE="20 194"; TARGETS_MODE="110 178"; TERRAIN_MODE="20 178"
KIND_GO="120 197"
SAVE_BUTTON="263 190"
PANEL_ROW_2="306 66"; PANEL_ROW_5="306 120"
SELECTOR_NAME_BOX="80 130"; SELECTOR_OK="70 140"

# A cell (column, row) of the view, at an offset inside its 21 x 17 pixels.
cell() { echo "$(( $1 * 21 + ${3:-10} )) $(( $2 * 17 + ${4:-8} ))"; }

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

mkdir -p "$WORK/missions"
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
click $SAVE_BUTTON
click $SELECTOR_NAME_BOX
typed "nav"
key Return
click $SELECTOR_OK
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
    printf "\\x$3" | dd of="$EXPECTED" bs=1 seek=$(( 8 + 3 * ($2 * 50 + $1) )) conv=notrunc status=none
}
terrain 16 14 02                                     # by the keys and the wheel
for c in "3 0" "3 1" "3 2" "0 3" "1 3" "2 3"; do
    terrain $c 02                                    # the barrier
done
for r in 0 1 2; do
    for c in 0 1 2; do terrain $c $r 05; done        # the filled corner
done
terrain 30 30 05                                     # through the overview

if ! cmp "$EXPECTED" "$SAVED"; then
    echo "expected:" >&2; od -A d -t x1 "$EXPECTED" | grep -v '^\*' | head -30 >&2
    echo "written:" >&2;  od -A d -t x1 "$SAVED" | grep -v '^\*' | head -30 >&2
    fail "NAV.MAP differs from the expected bytes"
fi

echo "navigation: NAV.MAP holds the expected bytes"
echo "1 passed, 0 failed"
