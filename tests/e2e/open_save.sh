#!/usr/bin/env bash
# The real program in a real X server, driven by real X input: edit a mission,
# save it under a typed name, check the file byte for byte, then open it again
# through the file selector and save it under a second name.
#
# usage: open_save.sh <path-to-mission-editor> <source-dir>
set -u

EDITOR_BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/e2e-open-save-XXXXXX)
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
        import -window root "${TMPDIR:-/tmp}/open_save-failure.png" 2>/dev/null &&
            echo "screen: ${TMPDIR:-/tmp}/open_save-failure.png" >&2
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
TERRAIN_MODE="20 178"; WALLS_MODE="20 186"; OBJECTS_MODE="20 194"; ROUTES_MODE="60 178"; TARGETS_MODE="110 178"
KIND_GO="120 197"
OPEN_BUTTON="263 178"; SAVE_BUTTON="263 190"; SETTINGS_BUTTON="224 178"
PANEL_ROW_2="306 70"
BRIEFING_LINE_1="100 83"; SETTINGS_OK="200 120"
SELECTOR_NAME_BOX="80 130"; SELECTOR_ROW_0="80 58"; SELECTOR_OK="70 140"

# A cell (column, row) of the view, at an offset inside its 21 x 17 pixels.
cell() { echo "$(( $1 * 21 + ${3:-10} )) $(( $2 * 17 + ${4:-8} ))"; }

mkdir -p "$WORK/missions"

# ---- First run: edit and save ----
start_editor "$WORK/editor1.log"
key space                               # the help picture
tap F1                                  # the help again
tap Escape                              # closes it and must not end the editor
still_running "Escape closed the help"
click $SAVE_BUTTON                      # no target yet: a message box, no selector
tap Escape
still_running "Escape closed a message box"
click $TERRAIN_MODE
click $PANEL_ROW_2                      # terrain kind 2
click $(cell 1 1)                       # painted
click $WALLS_MODE
click $(cell 3 4 16 5)                  # right edge of (3, 4): the first wall kind
click $ROUTES_MODE
click $(cell 2 3)                       # "NEW.." selected: route 1 starts at (2, 3)
click $(cell 5 3)                       # and goes on to (5, 3)
click $OBJECTS_MODE
click $(cell 4 6)                       # the commando, on route 1
click $TARGETS_MODE
click $KIND_GO
click $(cell 7 2)                       # GO to (7, 2)
click $SETTINGS_BUTTON
click $BRIEFING_LINE_1
typed "hold the bridge"
key Return
click $SETTINGS_OK
click $SAVE_BUTTON
click $SELECTOR_NAME_BOX
typed "first"
key Return
click $SELECTOR_OK
quit_editor "$WORK/editor1.log"

FIRST="$WORK/missions/FIRST.MAP"
[ -f "$FIRST" ] || fail "FIRST.MAP was not written (files: $(ls "$WORK/missions"))"

# ---- The bytes the file must hold ----
EXPECTED="$WORK/expected.map"
{
    printf '\x00\x32\x32\x01\x01'                   # time limit 0, 50 x 50, 1 route, 1 unit
    printf '\x02\x02\x03\x05\x03'                   # route: 2 points, (2, 3), (5, 3)
    head -c 7500 /dev/zero                          # cells, patched below
    printf 'MAP\x00\x00\x00\x00\x00'
    printf '\x01\x00'                               # one object
    printf '\x04\x06\x00'                           # the commando at (4, 6)
    printf '\x01'                                   # on route 1
    printf '\x01'                                   # one target
    printf '\x02\x02\x07\x00'                       # GO, row 2, column 7, flag 0 (no ELIMINATE or TAKE)
    printf '\x00\x00'                               # reserved
    printf 'HOLD THE BRIDGE\x00\x00'                # the briefing lines
    printf '\x12'                                   # derived time limit 18
} >"$EXPECTED"
patch_byte() { printf "$2" | dd of="$EXPECTED" bs=1 seek="$1" conv=notrunc status=none; }
patch_byte $(( 10 + 3 * (1 * 50 + 1) )) '\x02'       # terrain 2 at (1, 1)
patch_byte $(( 10 + 3 * (4 * 50 + 3) + 2 )) '\x01'   # right wall kind 1 at (3, 4)

if ! cmp "$EXPECTED" "$FIRST"; then
    echo "expected:" >&2; od -A d -t x1 "$EXPECTED" | grep -v '^\*' | head -20 >&2
    echo "written:" >&2;  od -A d -t x1 "$FIRST" | grep -v '^\*' | head -20 >&2
    fail "FIRST.MAP differs from the expected bytes"
fi

# ---- Second run: open through the selector, save under another name ----
start_editor "$WORK/editor2.log"
key space
click $OPEN_BUTTON
click $SELECTOR_ROW_0                   # FIRST.MAP, the only file
click $SELECTOR_OK
click $SAVE_BUTTON
click $SELECTOR_NAME_BOX
typed "second"
key Return
click $SELECTOR_OK
quit_editor "$WORK/editor2.log"

SECOND="$WORK/missions/SECOND.MAP"
[ -f "$SECOND" ] || fail "SECOND.MAP was not written (files: $(ls "$WORK/missions"))"
cmp "$FIRST" "$SECOND" || fail "SECOND.MAP differs from FIRST.MAP"
cmp "$EXPECTED" "$FIRST" || fail "FIRST.MAP changed"

echo "open_save: FIRST.MAP holds the expected bytes and SECOND.MAP equals it"
