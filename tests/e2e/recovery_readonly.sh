#!/usr/bin/env bash
# An ordinary user edits a mission in a folder only root can write (as the
# installed samples are): the work goes to the user's state folder at once,
# the window names that file until the next click, the next start there lists
# it, and Ctrl+S offers ~/MISSIONS, where the saved file holds the edit. With
# the state folder closed too, Escape asks before the work is lost.
#
# usage: recovery_readonly.sh <path-to-mission-editor> <source-dir>
set -u
NAME=recovery_readonly
source "$(dirname "$0")/xsession.bash"
xsession_init "$1" setpriv
start_xvfb

# The user: nobody, with a home of its own; root owns everything else.
chmod 755 "$WORK"
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/runtime"
chown -R nobody:nogroup "$HOME_DIR"
chmod 700 "$HOME_DIR/runtime"
SAMPLES="$WORK/samples"
mkdir -p "$SAMPLES"
cp "$2/missions/DESERT.MAP" "$SAMPLES/"
chmod 755 "$SAMPLES"
STATE="$HOME_DIR/.local/state/mission-editor"
REAL_EDITOR="$EDITOR_BIN"
cat >"$WORK/as-user.sh" <<WRAPPER
#!/bin/sh
exec setpriv --reuid=nobody --regid=nogroup --clear-groups \\
    env -u XDG_STATE_HOME HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR/runtime" "$REAL_EDITOR" "\$@"
WRAPPER
chmod 755 "$WORK/as-user.sh"
EDITOR_BIN="$WORK/as-user.sh"
EDITOR_DIR="$SAMPLES"
setpriv --reuid=nobody --regid=nogroup --clear-groups touch "$SAMPLES/probe" 2>/dev/null &&
    fail "the user can write the samples' folder"


# ---- First run: the edit goes to the state folder, and the window says so ----
start_editor "$WORK/editor1.log" DESERT.MAP
key space                               # the help picture
plain=$(pixel 150 165)                  # the foot of the map, where the note will go
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 1 1)
sleep 1
[ -f "$STATE/RECOVER.MAP" ] || fail "no copy in the state folder (it holds: $(ls -A "$STATE" 2>&1))"
[ "$(head -n 1 "$STATE/RECOVER.INF")" = "$SAMPLES/DESERT.MAP" ] || fail "the copy does not name its mission"
[ "$(sed -n 2p "$STATE/RECOVER.INF")" = "$SAMPLES" ] || fail "the copy does not name the folder worked in"
[ "$(stat -c %U "$STATE/RECOVER.MAP")" = nobody ] || fail "the copy is not the user's"
note=$(pixel 150 165)
[ "$note" != "$plain" ] && [ "$note" = "$(pixel 220 166)" ] || fail "no note over the foot of the map"
point 160 100
sleep 2                                 # a timed note would be gone by now
[ "$(pixel 150 165)" = "$note" ] || fail "the note went before a click"
click $TERRAIN_MODE                     # the next click
[ "$(pixel 150 165)" = "$plain" ] || fail "the note stayed after a click"
terminate_editor "$WORK/editor1.log"
grep -qx "Unsaved changes were kept in $STATE/RECOVER.MAP" "$WORK/editor1.log" ||
    fail "standard error does not name the copy in the state folder"
cp "$STATE/RECOVER.MAP" "$WORK/copy.map"
cmp -s "$WORK/copy.map" "$SAMPLES/DESERT.MAP" && fail "the copy does not hold the edit"

# ---- Second run: listed, opened, and saved in ~/MISSIONS ----
start_editor "$WORK/editor2.log"
key space
recovery_list_shown || fail "the copy in the state folder is not listed"
key Return
question_shown && fail "a question before Ctrl+S"
key ctrl+s
question_shown || fail "Ctrl+S in a folder that cannot be written does not offer ~/MISSIONS"
key y
sleep 1
SAVED="$HOME_DIR/MISSIONS/DESERT.MAP"
[ -f "$SAVED" ] || fail "nothing saved in ~/MISSIONS (it holds: $(ls -A "$HOME_DIR/MISSIONS" 2>&1))"
same_bytes "$WORK/copy.map" "$SAVED" "the mission saved in ~/MISSIONS"
[ ! -e "$STATE/RECOVER.MAP" ] || fail "the copy stayed after the mission was saved"
quit_editor "$WORK/editor2.log"
! grep -q "Unsaved changes" "$WORK/editor2.log" || fail "a saved mission left unsaved changes"

# ---- Third run: nowhere to keep the work ----
chmod 555 "$STATE"
start_editor "$WORK/editor3.log" DESERT.MAP
key space
click $TERRAIN_MODE
click $PANEL_ROW_2
click $(cell 2 2)
point 160 100
xdotool keydown Escape; sleep "$PAUSE"; xdotool keyup Escape; sleep "$PAUSE"
still_running "Escape with work that could not be kept"
question_shown || fail "Escape does not ask when the work could not be kept"
key n
still_running "answering no"
question_shown && fail "the question stayed after no"
xdotool keydown Escape; sleep "$PAUSE"; xdotool keyup Escape; sleep "$PAUSE"
question_shown || fail "the second Escape does not ask"
key y
for _ in $(seq 20); do
    editor_gone && break
    sleep 0.5
done
editor_gone || fail "yes did not end the editor"
expect_status_one "a quit answered yes" "$WORK/editor3.log"
grep -q "^Unsaved changes could not be written to $SAMPLES: Permission denied" "$WORK/editor3.log" ||
    fail "standard error does not say the work could not be written"
[ -z "$(ls -A "$STATE")" ] || fail "files in the closed state folder: $(ls -A "$STATE")"

echo "recovery_readonly: the copy went to $STATE, was listed, and was saved in ~/MISSIONS; with no place at all Escape asked"
