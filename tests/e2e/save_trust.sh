#!/usr/bin/env bash
# Saving and opening as a designer does it, in the real program under a real
# X server: a name too long for Open's list is refused and a 12-character one
# is found and opened again through Open; saving over another file asks first
# (no, then yes); Open asks before unsaved changes would be lost (no, then
# yes); Ctrl+S writes the mission's own file at once. Every file is checked
# byte for byte.
#
# usage: save_trust.sh <path-to-mission-editor> <source-dir>
set -u

EDITOR_BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/e2e-save-trust-XXXXXX)
XVFB_PID=""
EDITOR_PID=""
WATCHDOG_PID=""
# CTest ends the test hard after 300 s, which would leave the X server, the
# editor and $WORK behind: give up well before that, through the cleanup.
TIME_LIMIT=${E2E_TIME_LIMIT:-240}
SRC_DIR=$(readlink -f "$2")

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
        import -window root "${TMPDIR:-/tmp}/save_trust-failure.png" 2>/dev/null &&
            echo "screen: ${TMPDIR:-/tmp}/save_trust-failure.png" >&2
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
TERRAIN_MODE="20 178"; OBJECTS_MODE="20 194"; ROUTES_MODE="60 178"; TARGETS_MODE="110 178"
KIND_GO="120 197"
OPEN_BUTTON="263 178"; SAVE_BUTTON="263 190"
PANEL_ROW_2="306 70"
NAME_BOX="80 130"; ROW_0="80 58"; ROW_1="80 65"; SELECTOR_OK="70 140"
YES_BUTTON="127 85"; NO_BUTTON="193 85"

cell() { echo "$(( $1 * 21 + ${3:-10} )) $(( $2 * 17 + ${4:-8} ))"; }

# Types a name into the Save dialog's name box (emptied first) and presses OK.
save_as() {
    click $SAVE_BUTTON
    click $NAME_BOX
    xdotool key --delay 60 $(printf 'BackSpace %.0s' $(seq 12))
    typed "$1"
    key Return
    click $SELECTOR_OK
}

ctrl_s() {
    point 160 100
    xdotool keydown ctrl
    sleep 0.2
    xdotool key s
    sleep 0.2
    xdotool keyup ctrl
    sleep 1
}

# The mission as it must be on disk: one route (2, 3) - (5, 3), the commando
# at (4, 6) on it, a GO target at (7, 2); terrain 2 painted at the cells given.
expected() {
    local out=$1; shift
    {
        printf '\x00\x32\x32\x01\x01'
        printf '\x02\x02\x03\x05\x03'
        head -c 7500 /dev/zero
        printf 'MAP\x00\x00\x00\x00\x00'
        printf '\x01\x00\x04\x06\x00\x01'
        printf '\x01\x02\x02\x07\x00'
        printf '\x00\x00\x00\x00\x12'
    } >"$out"
    while [ $# -gt 0 ]; do
        printf '\x02' | dd of="$out" bs=1 seek=$(( 10 + 3 * ($2 * 50 + $1) )) conv=notrunc status=none
        shift 2
    done
}

same() {  # file expected what
    cmp -s "$1" "$2" && return 0
    echo "expected:" >&2; od -A d -t x1 "$2" | grep -v '^\*' | head -12 >&2
    echo "on disk:" >&2;  od -A d -t x1 "$1" | grep -v '^\*' | head -12 >&2
    fail "$3"
}

M="$WORK/missions"
mkdir -p "$M"
cp "$SRC_DIR/missions/DESERT.MAP" "$M/OTHER.MAP"

start_editor "$WORK/editor.log"
key space                               # the help picture

# A mission Save accepts.
click $ROUTES_MODE
click $(cell 2 3)
click $(cell 5 3)
click $OBJECTS_MODE
click $(cell 4 6)
click $TARGETS_MODE
click $KIND_GO
click $(cell 7 2)

# A name of 12 characters would be saved as 16, which Open never lists: refused.
save_as "abcdefghijkl"
click 160 120                           # a click ends the message box
still_running "the refusal"
ls "$M" | grep -qi abcdefgh && fail "a refused name was written: $(ls "$M")"

# QUARTERS.MAP, 12 characters, is saved ...
save_as "quarters"
[ -f "$M/QUARTERS.MAP" ] || fail "QUARTERS.MAP was not written (files: $(ls "$M"))"
expected "$WORK/m1" ; same "$M/QUARTERS.MAP" "$WORK/m1" "QUARTERS.MAP as saved"

# ... and found and opened through Open: OTHER.MAP first, then QUARTERS.MAP
# (rows in name order); a change and Ctrl+S then write QUARTERS.MAP.
click $OPEN_BUTTON
click $ROW_0
click $SELECTOR_OK
click $OPEN_BUTTON
click $ROW_1
click $SELECTOR_OK
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)
ctrl_s
expected "$WORK/m2" 1 1; same "$M/QUARTERS.MAP" "$WORK/m2" "Ctrl+S after opening QUARTERS.MAP through Open"
same "$M/OTHER.MAP" "$SRC_DIR/missions/DESERT.MAP" "OTHER.MAP was only opened"

# Saving over another file asks: N keeps it, YES replaces it.
save_as "other"
tap n
same "$M/OTHER.MAP" "$SRC_DIR/missions/DESERT.MAP" "OTHER.MAP after answering no"
save_as "other"
click $YES_BUTTON
same "$M/OTHER.MAP" "$WORK/m2" "OTHER.MAP after answering yes"

# Open with unsaved changes asks: NO keeps the mission (Ctrl+S then writes it
# to its file, now OTHER.MAP) ...
click $(cell 8 8)
click $OPEN_BUTTON
click $NO_BUTTON
ctrl_s
expected "$WORK/m3" 1 1 8 8; same "$M/OTHER.MAP" "$WORK/m3" "Ctrl+S after answering no to Open"
# ... Y drops the change and opens QUARTERS.MAP, which Ctrl+S then writes.
click $(cell 9 9)
click $OPEN_BUTTON
tap y
click $ROW_1
click $SELECTOR_OK
ctrl_s
same "$M/QUARTERS.MAP" "$WORK/m2" "QUARTERS.MAP after opening it over unsaved changes"
same "$M/OTHER.MAP" "$WORK/m3" "OTHER.MAP after the change was dropped"
[ "$(ls "$M" | wc -l)" -eq 2 ] || fail "files left over: $(ls -a "$M")"

quit_editor "$WORK/editor.log"
echo "save_trust: refused long name, QUARTERS.MAP found and opened, replace and unsaved-changes questions, Ctrl+S bytes all as expected"
