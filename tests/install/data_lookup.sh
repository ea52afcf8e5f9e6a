#!/usr/bin/env bash
# Where the installed programs find their resource archive, with the real
# binaries copied into a prefix of their own: a missing archive names every
# place tried, in order; MISSION_EDITOR_DATA (a file or a directory) comes
# before the others; the build tree's place beside the program comes before
# the install's ../share/mission-editor/.
#
# usage: data_lookup.sh <build-dir> <source-dir>
set -u
BUILD=$(readlink -f "$1")
SRC=$(readlink -f "$2")
WORK=$(mktemp -d /tmp/data-lookup-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failed=0 passed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# The editor checks for a display before the archive; the dummy video driver
# (asked for explicitly) gets it as far as the archive without an X server.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$WORK"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
unset MISSION_EDITOR_DATA

P="$WORK/prefix"
mkdir -p "$P/bin" "$P/share/mission-editor" "$WORK/art" "$WORK/elsewhere"
cp "$BUILD/mission-editor" "$BUILD/mission-tool" "$P/bin/"
GOOD="$BUILD/mission-editor.res"
BESIDE="$P/bin/mission-editor.res"
INSTALLED="$P/share/mission-editor/mission-editor.res"
MAP="$SRC/missions/DESERT.MAP"
"$BUILD/mission-tool" render "$MAP" "$WORK/expected.png" || { echo "FAIL: the build tree's tool cannot render" >&2; exit 1; }
printf 'not an archive' >"$WORK/art/broken.res"

cd "$WORK/elsewhere" || exit 1

# ---- Nothing anywhere: both programs name every place, in order ----
"$P/bin/mission-tool" render "$MAP" out.png 2>err.txt
status=$?
expected="mission-editor.res: not found; looked in $BESIDE, $INSTALLED"
[ "$status" -eq 1 ] && [ "$(cat err.txt)" = "$expected" ] && pass ||
    fail "tool without an archive: status $status, said: $(cat err.txt)"
[ ! -e out.png ] && pass || fail "the tool wrote a picture without an archive"

timeout 60 "$P/bin/mission-editor" >out.txt 2>err.txt
status=$?
expected="ERROR: Resource file not found: $BESIDE, $INSTALLED"
[ "$status" -eq 1 ] && [ "$(cat out.txt)" = "$expected" ] && pass ||
    fail "editor without an archive: status $status, said: $(cat out.txt err.txt)"

MISSION_EDITOR_DATA="$WORK/art" timeout 60 "$P/bin/mission-editor" >out.txt 2>err.txt
expected="ERROR: Resource file not found: $WORK/art/mission-editor.res (MISSION_EDITOR_DATA), $BESIDE, $INSTALLED"
[ "$(cat out.txt)" = "$expected" ] && pass || fail "editor with an empty MISSION_EDITOR_DATA directory said: $(cat out.txt)"
(cd "$WORK" && MISSION_EDITOR_DATA=art/none.res "$P/bin/mission-tool" render "$MAP" elsewhere/out.png 2>elsewhere/err.txt)
expected="mission-editor.res: not found; looked in $WORK/art/none.res (MISSION_EDITOR_DATA), $BESIDE, $INSTALLED"
[ "$(cat err.txt)" = "$expected" ] && pass || fail "tool with a relative MISSION_EDITOR_DATA said: $(cat err.txt)"

# ---- Found: the install's place, then beside the program, then the variable ----
render_with() {  # what: renders and compares with the build tree's picture
    rm -f out.png
    if "$P/bin/mission-tool" render "$MAP" out.png 2>err.txt && cmp -s out.png "$WORK/expected.png"; then
        pass
    else
        fail "$1: $(cat err.txt)"
    fi
}
cp "$GOOD" "$INSTALLED"
render_with "archive in ../share/mission-editor/"
cp "$WORK/art/broken.res" "$BESIDE"  # beside the program comes first, and is used though broken
"$P/bin/mission-tool" render "$MAP" out.png 2>err.txt
grep -q "^$BESIDE: " err.txt && pass || fail "the archive beside the program was not the one read: $(cat err.txt)"
cp "$GOOD" "$WORK/art/mission-editor.res"
MISSION_EDITOR_DATA="$WORK/art" render_with "MISSION_EDITOR_DATA naming a directory"
MISSION_EDITOR_DATA="$WORK/art/mission-editor.res" render_with "MISSION_EDITOR_DATA naming a file"
# The variable beats the install's place too; and the editor, which shares
# the lookup, starts with the variable's archive alone and waits at its help.
rm "$BESIDE"
MISSION_EDITOR_DATA="$WORK/art/broken.res" "$P/bin/mission-tool" render "$MAP" out.png 2>err.txt
grep -q "^$WORK/art/broken.res: " err.txt && pass || fail "the tool did not read MISSION_EDITOR_DATA first: $(cat err.txt)"
rm "$INSTALLED"
MISSION_EDITOR_DATA="$WORK/art/mission-editor.res" timeout 10 "$P/bin/mission-editor" >out.txt 2>err.txt
status=$?
[ "$status" -eq 124 ] && [ ! -s out.txt ] && pass ||
    fail "the editor did not start with MISSION_EDITOR_DATA alone: status $status, said: $(cat out.txt err.txt)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
