#!/usr/bin/env bash
# What an idle editor costs the machine, run by hand (not by `make test`):
# the editor started under a virtual X server with a sample mission, then
# left alone on the main screen and in each dialog. For every state it prints
# the wake-ups a second (voluntary context switches summed over every thread,
# read from /proc/PID/task/*/status before and after the window), the share
# of one core it used, its resident memory and its threads. It also prints
# the time from starting the editor to its window being visible, and how
# long a SIGTERM takes to end the idle editor (with its recovery file).
#
# usage: bench/idle_probe.sh [editor [seconds per state]]
#   editor   default build/mission-editor
#   seconds  default 30
# The editor inherits the environment: SDL_RENDER_DRIVER=opengl (or
# SDL_FRAMEBUFFER_ACCELERATION=1) measures the accelerated path.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR=$(dirname "$HERE")
EDITOR=${1:-$SOURCE_DIR/build/mission-editor}
WINDOW=${2:-30}
NAME=idle_probe
# The session helpers end a run after E2E_TIME_LIMIT seconds.
export E2E_TIME_LIMIT=$(( WINDOW * 12 + 300 ))
source "$SOURCE_DIR/tests/e2e/xsession.bash"
xsession_init "$EDITOR"
start_xvfb

TICK=$(getconf CLK_TCK)

# Voluntary context switches summed over the threads alive now.
switches() {
    local sum=0 n
    for f in /proc/"$EDITOR_PID"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f" 2>/dev/null) || continue
        sum=$(( sum + ${n:-0} ))
    done
    echo "$sum"
}

# utime + stime of the whole process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$EDITOR_PID/stat"; }

resident_kb() { awk '/^VmRSS/ {print $2}' "/proc/$EDITOR_PID/status"; }

# Per thread: its name and its voluntary switches, "name=count ...".
per_thread() {
    local out="" f
    for f in /proc/"$EDITOR_PID"/task/*; do
        out+="$(cat "$f/comm" 2>/dev/null)=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$f/status" 2>/dev/null) "
    done
    echo "$out"
}

printf '%-28s %10s %8s %9s %8s\n' state wakeups/s cpu% rss_MB threads
measure() {  # state name
    still_running "$1"
    sleep 1  # what the last action set going has settled
    local s0 c0 t0 s1 c1 t1 before after
    before=$(per_thread)
    s0=$(switches) c0=$(cpu_ticks) t0=$(date +%s%N)
    sleep "$WINDOW"
    s1=$(switches) c1=$(cpu_ticks) t1=$(date +%s%N)
    after=$(per_thread)
    awk -v s=$(( s1 - s0 )) -v c=$(( c1 - c0 )) -v t=$(( t1 - t0 )) -v hz="$TICK" -v kb="$(resident_kb)" \
        -v th="$(ls /proc/"$EDITOR_PID"/task | wc -l)" -v name="$1" \
        'BEGIN { sec = t / 1e9; printf "%-28s %10.2f %8.2f %9.1f %8d\n", name, s / sec, 100 * c / hz / sec, kb / 1024, th }'
    [ -n "${PROBE_THREADS:-}" ] && printf '    threads before: %s\n    threads after:  %s\n' "$before" "$after"
}

cp "$SOURCE_DIR/missions/DESERT.MAP" "$EDITOR_DIR/"

# ---- Start: the time until the window is visible ----
# xev watches the root window and stamps the first window mapped on it (the
# server has no window manager, so that is the editor's window); the first
# picture is seen in the server's screen, polled every few milliseconds.
# STARTS=N starts the editor N times (all but the last ended at once).
command -v xev >/dev/null && command -v perl >/dev/null || fail "xev (x11-utils) and perl are needed"
echo "SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-} SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION:-}"
# Byte offsets in the server's screen file of a few frame pixels of a window
# opened centred at 3x on the 1280 x 1024 screen.
picture_offsets() {
    local file="$WORK/screen/Xvfb_screen0" header colours line
    read -r header colours line < <(od -A n -t u4 --endian=big -j 0 -N 80 "$file" |
        tr -s ' \n' ' ' | awk '{print $1, $20, $13}')
    WIN_X=160 WIN_Y=212 OFF_X=0 OFF_Y=0 SCALE=3
    set -- 40 30 160 100 280 60 100 180 300 190
    while [ $# -gt 0 ]; do
        echo -n "$(( header + colours * 12 + $(screen_y "$2") * line + $(screen_x "$1") * 4 )) "
        shift 2
    done
}
start_timed() {
    rm -f "$WORK/mapped" "$WORK/drawn"
    xev -root -event substructure 2>/dev/null |
        perl -MTime::HiRes=time -ne '$|=1; if (/^MapNotify/) { printf "%.0f\n", time * 1e9; exit }' >"$WORK/mapped" &
    # One process polls those pixels every millisecond until one changes.
    perl -MTime::HiRes=time,sleep -e '
        my ($file, @at) = @ARGV;
        sub look { open(my $f, "<", $file) or die; binmode $f; my $s = "";
                   for (@at) { seek($f, $_, 0); read($f, my $b, 3); $s .= $b } close $f; $s }
        my $base = look(); print STDERR "ready\n";
        while (look() eq $base) { sleep 0.001 }
        printf "%.0f\n", time * 1e9;' "$WORK/screen/Xvfb_screen0" $(picture_offsets) >"$WORK/drawn" 2>"$WORK/poller" &
    sleep 1  # xev and the poller are watching
    grep -q ready "$WORK/poller" || fail "the screen poller did not start: $(cat "$WORK/poller")"
    local started shown drawn
    started=$(date +%s%N)
    (cd "$EDITOR_DIR" && exec "$EDITOR_BIN" DESERT.MAP) >"$WORK/editor.log" 2>&1 &
    EDITOR_PID=$!
    until [ -s "$WORK/mapped" ] && [ -s "$WORK/drawn" ]; do
        kill -0 "$EDITOR_PID" 2>/dev/null || fail "the editor ended at start-up"
        [ $(( $(date +%s%N) - started )) -lt 60000000000 ] || fail "no picture in 60 s"
        sleep 0.01
    done
    shown=$(cat "$WORK/mapped")
    drawn=$(cat "$WORK/drawn")
    echo "start to window mapped: $(( (shown - started) / 1000000 )) ms, to its first picture: $(( (drawn - started) / 1000000 )) ms (resident then $(( $(resident_kb) / 1024 )) MB)"
}
for _ in $(seq $(( ${STARTS:-1} - 1 ))); do
    start_timed
    sleep 0.5
    kill -TERM "$EDITOR_PID"
    wait "$EDITOR_PID"
done
start_timed
find_window
point 160 100

measure "help picture"
key space
point 160 100
measure "main screen, saved"

click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)
point 160 100
measure "main screen, unsaved"

click $SETTINGS_BUTTON
point 150 30
measure "settings"
click $BRIEFING_LINE_1
measure "settings, text field"
key Return
click $SETTINGS_OK

click 224 190                       # NEW
point 150 30
measure "new mission"
click $SETTINGS_OK                  # its OK keeps the mission

click $OPEN_BUTTON                  # unsaved changes: the question first
point 150 30
measure "question"
key n

click $SAVE_BUTTON
point 150 30
measure "file selector (save)"
click $SELECTOR_NAME_BOX
point 150 30
measure "file selector, typing"
click 100 140                       # CANCEL: ends the typing, then cancels

point 160 100
sleep 1
kill -TERM "$EDITOR_PID"
asked=$(date +%s%N)
while ! editor_gone; do sleep 0.01; done
ended=$(date +%s%N)
wait "$EDITOR_PID"
status=$?
EDITOR_PID=""
kept=no
[ -s "$EDITOR_DIR/RECOVER.MAP" ] && kept=yes
echo "SIGTERM while idle: ended in $(( (ended - asked) / 1000000 )) ms, status $status, recovery file written: $kept"
