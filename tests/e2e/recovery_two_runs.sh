#!/usr/bin/env bash
# Two editors in one folder, each with its own edit of its own mission, both
# ended with SIGTERM: two recovery files, each holding its own run's edit and
# naming its mission; the next start lists both, and deleting the newest
# from the list leaves the other one whole.
#
# usage: recovery_two_runs.sh <path-to-mission-editor> <source-dir>
set -u
NAME=recovery_two_runs
source "$(dirname "$0")/xsession.bash"
xsession_init "$1"
start_xvfb

M="$WORK/missions"
cp "$2/missions/DESERT.MAP" "$2/missions/HARBOUR.MAP" "$M/"

# A cell of terrain kind 2 (the first run) or 3 (the second).
paint() {  # panel row
    click $TERRAIN_MODE
    click 306 $(( 18 * $1 + 30 ))
    click $(cell 1 1)
}

# ---- Two runs side by side ----
start_editor "$WORK/editor1.log" DESERT.MAP
key space
paint 2
FIRST_PID=$EDITOR_PID
start_editor "$WORK/editor2.log" HARBOUR.MAP
key space
paint 3
still_running "the second run's edit"
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first run ended"

# Both ended, the first one first.
SECOND_PID=$EDITOR_PID
EDITOR_PID=$FIRST_PID
terminate_editor "$WORK/editor1.log"
sleep 1.5                               # the second copy is the newer one, by a clear second
EDITOR_PID=$SECOND_PID
terminate_editor "$WORK/editor2.log"

kept1=$(sed -n 's/^Unsaved changes were kept in //p' "$WORK/editor1.log")
kept2=$(sed -n 's/^Unsaved changes were kept in //p' "$WORK/editor2.log")
[ -n "$kept1" ] && [ -n "$kept2" ] || fail "a run did not say where its work went"
[ "$kept1" != "$kept2" ] || fail "both runs kept their work in $kept1"
for pair in "1:$kept1:DESERT.MAP:2" "2:$kept2:HARBOUR.MAP:3"; do
    IFS=: read -r run file mission kind <<<"$pair"
    [ -f "$file" ] || fail "run $run's recovery file $file is missing"
    [ "$(head -n 1 "${file%.MAP}.INF")" = "$M/$mission" ] ||
        fail "run $run's copy does not name $mission: $(cat "${file%.MAP}.INF")"
    # Its own edit on its own mission: terrain $kind at (1, 1), the rest as the file was.
    cp "$M/$mission" "$WORK/expected$run.map"
    width=$(od -A n -t u1 -j 1 -N 1 "$M/$mission" | tr -d ' ')
    routes=$(od -A n -t u1 -j 3 -N 1 "$M/$mission" | tr -d ' ')
    offset=5
    for _ in $(seq "$routes"); do
        points=$(od -A n -t u1 -j "$offset" -N 1 "$M/$mission" | tr -d ' ')
        offset=$(( offset + 1 + 2 * points ))
    done
    patch_byte "$WORK/expected$run.map" $(( offset + 3 * (1 * width + 1) )) "\\x0$kind"
    same_bytes "$WORK/expected$run.map" "$file" "run $run's recovery file"
done

# ---- The next start lists both ----
start_editor "$WORK/editor3.log"
key space
recovery_list_shown || fail "no list of the copies found"
key Delete                              # the newest: the second run's
question_shown || fail "deleting a copy does not ask first"
key y
recovery_list_shown || fail "the list closed with one copy still in it"
key Escape                              # keep the other for later
recovery_list_shown && fail "Escape did not close the list"
quit_editor "$WORK/editor3.log"
[ ! -e "$kept2" ] && [ ! -e "${kept2%.MAP}.INF" ] || fail "the deleted copy is still there"
same_bytes "$WORK/expected1.map" "$kept1" "the copy kept for later"

echo "recovery_two_runs: $(basename "$kept1") and $(basename "$kept2") each held its own run's edit; both were listed"
