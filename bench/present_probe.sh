#!/usr/bin/env bash
# Presenting a changed frame on both ways to the window: the platform's own
# choice (the window's surface, no OpenGL) and SDL's accelerated renderer
# (asked for with SDL_RENDER_DRIVER=opengl), each under a virtual X server of
# 1920 x 1080 with no window manager. Run by `make bench`, or by hand:
#
# usage: bench/present_probe.sh [build directory, default build] [benchmark options]
set -u
BUILD=${1:-build}
BENCH="$BUILD/present-bench"
[ -x "$BENCH" ] || { echo "no $BENCH (make bench builds it)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
WORK=$(mktemp -d /tmp/present-probe-XXXXXX)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -ac 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
export XDG_RUNTIME_DIR="$WORK/runtime" SDL_AUDIODRIVER=dummy
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
for path in surface accelerated; do
    echo "==== $path"
    if [ "$path" = accelerated ]; then
        SDL_RENDER_DRIVER=opengl "$BENCH" "${@:2}" || status=1
    else
        env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION "$BENCH" "${@:2}" || status=1
    fi
done
exit $status
