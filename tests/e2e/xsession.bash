# Shared by the end-to-end scripts that source it: an X server of their own,
# the editor started in it and driven by real X input, what the screen shows,
# and the bytes of the sample mission the scripts edit.
#
# The sourcing script sets NAME and calls: xsession_init <editor> ; start_xvfb.

XVFB_PID=""
EDITOR_PID=""
EDITOR_STATUS=""
WATCHDOG_PID=""
# CTest ends a test hard after 300 s, which would leave the X server, the
# editor and $WORK behind: give up well before that, through the cleanup.
TIME_LIMIT=${E2E_TIME_LIMIT:-240}
# The logs in $WORK that fail shows the end of; a script may name more.
SHOWN_LOGS='editor*.log'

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

fail() {
    echo "FAIL: $*" >&2
    # What the screen showed, for a person to look at: only from our own
    # server, never from the display the script was started under.
    local shot
    shot="${TMPDIR:-/tmp}/$(basename "$0" .sh)-failure.png"
    if [ -n "$XVFB_PID" ] && [ "${DISPLAY:-}" = ":$(head -n 1 "$WORK/display" 2>/dev/null)" ] &&
        command -v import >/dev/null; then
        import -window root "$shot" 2>/dev/null && echo "screen: $shot" >&2
    fi
    for log in "$WORK"/$SHOWN_LOGS; do
        [ -s "$log" ] && { echo "--- $log"; tail -40 "$log"; } >&2
    done
    exit 1
}

xsession_init() {  # editor, then any tools the script needs beside ours
    EDITOR_BIN=$(readlink -f "$1")
    WORK=$(mktemp -d "/tmp/e2e-$NAME-XXXXXX")
    EDITOR_DIR="$WORK/missions"  # where start_editor starts it
    trap cleanup EXIT
    trap 'exit 1' INT TERM
    for tool in Xvfb xdotool cmp od "${@:2}"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
    done
    [ -x "$EDITOR_BIN" ] || fail "no editor at $1"
    mkdir -p "$WORK/missions" "$WORK/screen"
    # SDL wants a runtime directory; one of our own keeps its complaint out of the logs.
    export XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # Recovery files that cannot go where the editor works go to the user's
    # state folder: the test's own, never the machine's.
    export XDG_STATE_HOME="$WORK/state"
    # Sanitizer reports must not pass for the editor's own exit status.
    # Leaks inside the system libraries (D-Bus, the X client) are not ours to find.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:exitcode=86"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:exitcode=87"
    export SDL_AUDIODRIVER=dummy
    # Past the time limit the X server goes first, so that no X client (the
    # editor, a hung xdotool) can keep the script from reaching its cleanup.
    # The sleep holds none of the test's output open, so CTest need not wait for it.
    local script_pid=$$
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$TIME_LIMIT" </dev/null >/dev/null 2>&1 &
        sleeper=$!
        wait "$sleeper" || exit 0
        echo "FAIL: no result after $TIME_LIMIT s" >&2
        [ -s "$WORK/xvfb.pid" ] && kill "$(cat "$WORK/xvfb.pid")" 2>/dev/null
        kill -TERM "$script_pid" 2>/dev/null
    ) &
    WATCHDOG_PID=$!
}

# ---- A display of our own ----
# Xvfb takes the first free display number itself and writes it to fd 3 once
# it accepts clients, so runs side by side never pick (or stop) each other's.
# Its screen is kept as an XWD image in $WORK/screen, for reading pixels.
start_xvfb() {
    rm -f "$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$WORK/screen" -nolisten tcp -ac \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    echo "$XVFB_PID" >"$WORK/xvfb.pid"
    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
        sleep 0.1
    done
    local number
    number=$(head -n 1 "$WORK/display")
    [ -n "$number" ] || fail "Xvfb gave no display number in 10 s"
    export DISPLAY=":$number"
    xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
}

# ---- Driving the editor ----
WIN_ID="" WIN_X=0 WIN_Y=0 OFF_X=0 OFF_Y=0 SCALE=1
PAUSE=0.5

# The window of the running editor (its title ends in "Mission editor"):
# sets WIN_ID, WIN_X, WIN_Y, SCALE, OFF_X, OFF_Y.
find_window() {
    local X="" Y="" WIDTH=0 HEIGHT=0 SCREEN="" WINDOW=""
    for _ in $(seq 120); do
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended at start-up"
        WIN_ID=$(xdotool search --onlyvisible --name 'Mission editor$' 2>/dev/null | tail -1)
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

start_editor() {  # log file, then the editor's arguments; it runs in $EDITOR_DIR
    (cd "$EDITOR_DIR" && exec "$EDITOR_BIN" "${@:2}") >"$1" 2>&1 &
    EDITOR_PID=$!
    EDITOR_STATUS=""
    find_window
    # Under the sanitizers start-up is slow: look again once the window has
    # settled, in case it was placed or sized after it first showed.
    sleep 2
    find_window
    point 160 100
}

# Frame pixel (x, y) to the middle of its screen square.
screen_x() { echo $(( WIN_X + OFF_X + $1 * SCALE + SCALE / 2 )); }
screen_y() { echo $(( WIN_Y + OFF_Y + $1 * SCALE + SCALE / 2 )); }
point() {
    xdotool mousemove "$(screen_x "$1")" "$(screen_y "$2")"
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

typed() {
    xdotool type --delay 80 "$1"
    sleep "$PAUSE"
}

still_running() {
    kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended after $1"
}

# True once the editor has ended (a process not yet waited for counts).
editor_gone() {
    local state
    state=$(awk '{print $3}' "/proc/$EDITOR_PID/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}

# Waits for the ended editor and checks its status: 1 on every way out.
expect_status_one() {  # what ended it, log file
    wait "$EDITOR_PID"
    EDITOR_STATUS=$?
    EDITOR_PID=""
    [ "$EDITOR_STATUS" -ne 86 ] && [ "$EDITOR_STATUS" -ne 87 ] || fail "sanitizer report (status $EDITOR_STATUS)"
    [ "$EDITOR_STATUS" -lt 128 ] || fail "the editor died of a signal after $1 (status $EDITOR_STATUS)"
    [ "$EDITOR_STATUS" -eq 1 ] || fail "$1 ends the editor with status 1, not $EDITOR_STATUS"
    ! grep -q "Sanitizer" "$2" || fail "sanitizer report"
}

quit_editor() {  # log file
    # The loop tests the Escape key's bit once per pass: hold the key down
    # across several passes, as a person does.
    point 160 100
    xdotool keydown Escape
    sleep "$PAUSE"
    xdotool keyup Escape
    for _ in $(seq 60); do
        editor_gone && break
        sleep 0.5
    done
    editor_gone || fail "Escape did not end the editor"
    expect_status_one "a quit with Escape" "$1"
}

# ---- What the screen shows ----
# The colour (hex RRGGBB) of frame pixel (x, y), read from the X server's screen.
pixel() {
    local file="$WORK/screen/Xvfb_screen0" header colours line sx sy
    read -r header colours line < <(od -A n -t u4 --endian=big -j 0 -N 80 "$file" |
        tr -s ' \n' ' ' | awk '{print $1, $20, $13}')
    sx=$(screen_x "$1")
    sy=$(screen_y "$2")
    od -A n -t x1 -j $(( header + colours * 12 + sy * line + sx * 4 )) -N 3 "$file" |
        awk '{print $3 $2 $1}'
}

# True while the message box is up: its face, its light top and left edges
# and its dark bottom and right edges, each one colour, three colours in all.
message_box_shown() {
    local face face2 light light2 dark dark2
    # The box's left edge, not its top: a message of several lines (Save's
    # checks together) reaches higher than one of a single line.
    face=$(pixel 60 80) face2=$(pixel 260 62)
    light=$(pixel 50 60) light2=$(pixel 50 80)
    dark=$(pixel 100 89) dark2=$(pixel 269 70)
    [ "$face" = "$face2" ] && [ "$light" = "$light2" ] && [ "$dark" = "$dark2" ] &&
        [ "$face" != "$light" ] && [ "$face" != "$dark" ] && [ "$light" != "$dark" ]
}

# True while the start-up list of earlier recovery files is up (its box).
recovery_list_shown() {
    local face face2 light light2 dark dark2
    face=$(pixel 18 100) face2=$(pixel 302 60)
    light=$(pixel 100 22) light2=$(pixel 14 100)
    dark=$(pixel 100 177) dark2=$(pixel 305 100)
    [ "$face" = "$face2" ] && [ "$light" = "$light2" ] && [ "$dark" = "$dark2" ] &&
        [ "$face" != "$light" ] && [ "$face" != "$dark" ] && [ "$light" != "$dark" ]
}

# True while a question box (YES and NO, or YES, NO and CANCEL) is up.
question_shown() {
    local face face2 light light2 dark dark2
    face=$(pixel 60 75) face2=$(pixel 260 100)
    light=$(pixel 100 55) light2=$(pixel 50 80)
    dark=$(pixel 100 104) dark2=$(pixel 269 80)
    [ "$face" = "$face2" ] && [ "$light" = "$light2" ] && [ "$dark" = "$dark2" ] &&
        [ "$face" != "$light" ] && [ "$face" != "$dark" ] && [ "$light" != "$dark" ]
}

# Sends the window's close button (WM_DELETE_WINDOW) to the editor's window.
close_window() {
    "$(dirname "$EDITOR_BIN")/e2e-close-window" "$WIN_ID" || fail "the close request could not be sent"
    sleep "$PAUSE"
}

# Ends the editor with SIGTERM and waits for it.
terminate_editor() {  # log file
    kill -TERM "$EDITOR_PID"
    for _ in $(seq 20); do
        editor_gone && break
        sleep 0.5
    done
    editor_gone || fail "SIGTERM did not end the editor"
    expect_status_one "SIGTERM" "$1"
}

# ---- The sample mission ----
# Places in the frame (pixels).
TERRAIN_MODE="20 178"; WALLS_MODE="20 186"; OBJECTS_MODE="20 194"; ROUTES_MODE="60 178"; TARGETS_MODE="110 178"
KIND_GO="120 197"
OPEN_BUTTON="263 178"; SAVE_BUTTON="263 190"; SETTINGS_BUTTON="224 178"
PANEL_ROW_2="306 70"
BRIEFING_LINE_1="100 83"; SETTINGS_OK="200 120"
SELECTOR_NAME_BOX="80 130"; SELECTOR_ROW_0="80 58"; SELECTOR_OK="70 140"

# A cell (column, row) of the view, at an offset inside its 21 x 17 pixels.
cell() { echo "$(( $1 * 21 + ${3:-10} )) $(( $2 * 17 + ${4:-8} ))"; }

# Save, the name typed into the selector's name box, OK. The box starts
# with its name selected, so typing replaces it; a count of BackSpaces
# pressed first empties it without counting on that.
save_as() {  # name [BackSpaces]
    click $SAVE_BUTTON
    click $SELECTOR_NAME_BOX
    [ "${2:-0}" -gt 0 ] && xdotool key --delay 60 $(printf 'BackSpace %.0s' $(seq "$2"))
    typed "$1"
    key Return
    click $SELECTOR_OK
}

# What Save asks of a mission, as expected_routed_mission has it: a route of
# two points, (2, 3) and (5, 3), the commando on it and a GO target at (7, 2).
place_route_commando_go() {
    click $ROUTES_MODE
    click $(cell 2 3)                   # "NEW.." selected: route 1 starts at (2, 3)
    click $(cell 5 3)
    click $OBJECTS_MODE
    click $(cell 4 6)                   # the commando, on route 1
    click $TARGETS_MODE
    click $KIND_GO
    click $(cell 7 2)
}

# Terrain 2 at (1, 1), a wall on the right edge of (3, 4), a route of two
# points, the commando on it, a GO target and a briefing line.
edit_sample_mission() {
    click $TERRAIN_MODE
    click $PANEL_ROW_2
    click $(cell 1 1)
    click $WALLS_MODE
    click $(cell 3 4 16 5)
    place_route_commando_go
    click $SETTINGS_BUTTON
    click $BRIEFING_LINE_1
    typed "hold the bridge"
    key Return
    click $SETTINGS_OK
}

# The bytes of place_route_commando_go's mission, with the briefing given
# and all cells empty.
expected_routed_mission() {  # output file, briefing line (upper case) or ""
    {
        printf '\x00\x32\x32\x01\x01'                   # time limit 0, 50 x 50, 1 route, 1 unit
        printf '\x02\x02\x03\x05\x03'                   # route: 2 points, (2, 3), (5, 3)
        head -c 7500 /dev/zero                          # cells
        printf 'MAP\x00\x00\x00\x00\x00'
        printf '\x01\x00'                               # one object
        printf '\x04\x06\x00'                           # the commando at (4, 6)
        printf '\x01'                                   # on route 1
        printf '\x01'                                   # one target
        printf '\x02\x02\x07\x00'                       # GO, row 2, column 7, flag 0 (no ELIMINATE or TAKE)
        printf '\x00\x00'                               # reserved
        printf '%s\x00\x00' "$2"                        # the briefing lines
        printf '\x12'                                   # derived time limit 18
    } >"$1"
}

# The bytes of the file edit_sample_mission's mission makes.
expected_sample_mission() {  # output file
    expected_routed_mission "$1" "HOLD THE BRIDGE"
    patch_byte "$1" $(( 10 + 3 * (1 * 50 + 1) )) '\x02'       # terrain 2 at (1, 1)
    patch_byte "$1" $(( 10 + 3 * (4 * 50 + 3) + 2 )) '\x01'   # right wall kind 1 at (3, 4)
}

patch_byte() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# cmp, and both files' first bytes for a person when they differ.
same_bytes() {  # expected, written, what [, lines of bytes shown: 20]
    if ! cmp "$1" "$2"; then
        echo "expected:" >&2; od -A d -t x1 "$1" | grep -v '^\*' | head -"${4:-20}" >&2
        echo "written:" >&2;  od -A d -t x1 "$2" | grep -v '^\*' | head -"${4:-20}" >&2
        fail "$3 differs from the expected bytes"
    fi
}
