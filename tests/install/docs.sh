#!/usr/bin/env bash
# The menu entry and the manual pages as a desktop and man(1) read them: the
# entry validates and claims no file type, both pages format without a
# warning and have a NAME line that whatis(1) can index, and every command and
# option the programs accept is in their page.
#
# usage: docs.sh <build-dir> <source-dir>
set -u
BUILD=$(readlink -f "$1")
SRC=$(readlink -f "$2")
ENTRY="$SRC/desktop/mission-editor.desktop"
failed=0 passed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

for tool in desktop-file-validate man lexgrog; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done

# ---- The desktop entry ----
out=$(desktop-file-validate "$ENTRY" 2>&1)
if [ $? -ne 0 ] || [ -n "$out" ]; then fail "desktop-file-validate: $out"; else pass; fi
grep -qx 'Exec=mission-editor %f' "$ENTRY" && pass || fail "the entry does not start mission-editor with the file"
grep -qx 'Icon=mission-editor' "$ENTRY" && pass || fail "the entry names no mission-editor icon"
# Many other programs use ".map": the entry must not take the type over.
grep -q '^MimeType=' "$ENTRY" && fail "the entry claims a file type" || pass

# ---- The manual pages ----
WORK=$(mktemp -d /tmp/docs-test-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
for page in mission-editor mission-tool; do
    file="$SRC/docs/man/$page.1"
    MANWIDTH=200 man --warnings -l "$file" >"$WORK/$page.txt" 2>"$WORK/$page.err"
    if [ $? -ne 0 ] || [ -s "$WORK/$page.err" ]; then fail "$page.1: $(cat "$WORK/$page.err")"; else pass; fi
    lexgrog "$file" | grep -q "\"$page - " && pass || fail "$page.1: no NAME line for whatis: $(lexgrog "$file")"
done

# Every option in --help, and every subcommand with its options, is in the page.
documented() {  # page word
    grep -qF -- "$2" "$WORK/$1.txt" && pass || fail "$1.1 does not mention $2"
}
options() { sed -n 's/^ *\(-[a-z],\)\?\(--[a-z-]*\).*/\2/p'; }
for option in $("$BUILD/mission-editor" --help | options); do documented mission-editor "$option"; done
for option in $("$BUILD/mission-tool" --help | options); do documented mission-tool "$option"; done
commands=$("$BUILD/mission-tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "no subcommands read from mission-tool --help"
for command in $commands; do
    documented mission-tool "mission-tool $command"
    for option in $("$BUILD/mission-tool" "$command" --help | options); do documented mission-tool "$option"; done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
