#!/usr/bin/env bash
# Without any display the editor must end at once with one line and status 1,
# not run on unseen (SDL would otherwise draw into memory).
#
# usage: no_display.sh <path-to-mission-editor> <source-dir>
set -u

EDITOR_BIN=$(readlink -f "$1")
[ -x "$EDITOR_BIN" ] || { echo "FAIL: no editor at $1" >&2; exit 1; }
WORK=$(mktemp -d /tmp/e2e-no-display-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

cd "$WORK" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$WORK" \
    timeout 60 "$EDITOR_BIN" >"$WORK/out.log" 2>"$WORK/err.log"
status=$?
if [ "$status" -eq 124 ]; then
    echo "FAIL: the editor kept running without a display" >&2
    exit 1
fi
if [ "$status" -ne 1 ]; then
    echo "FAIL: status $status, expected 1" >&2
    cat "$WORK/out.log" "$WORK/err.log" >&2
    exit 1
fi
if ! grep -qx "ERROR: No display available.*" "$WORK/out.log"; then
    echo "FAIL: no one-line message on standard output:" >&2
    cat "$WORK/out.log" >&2
    exit 1
fi
echo "1 passed, 0 failed"
