#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a while, one after another.
#   scripts/fuzz.sh BUILD_DIR SECONDS FINDINGS_DIR [TARGET...]
# Each target starts from its committed corpus (fuzz/corpus/TARGET) and
# keeps what it finds under FINDINGS_DIR/TARGET: new inputs in corpus/,
# crashes, leaks and time-outs in crashes/, and the run's log in fuzz.log.
set -eu
build=$(realpath "$1")
seconds=$2
findings=$(realpath -m "$3")
shift 3
source_dir=$(realpath "$(dirname "$0")/..")
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(map resources import tiled pack mainloop)

# The main loop runs thousands of passes per input: shorter inputs keep it moving.
max_len() { case "$1" in mainloop) echo 2048 ;; pack) echo 16384 ;; *) echo 65536 ;; esac; }

status=0
for t in "${targets[@]}"; do
    out="$findings/$t"
    mkdir -p "$out/corpus" "$out/crashes"
    dict=()
    [ -f "$source_dir/fuzz/dict/$t.dict" ] && dict=(-dict="$source_dir/fuzz/dict/$t.dict")
    echo "fuzzing $t for ${seconds}s; findings in $out"
    set +e
    "$build/fuzz-$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=60 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/" "${dict[@]}" \
        "$out/corpus" "$source_dir/fuzz/corpus/$t" >"$out/fuzz.log" 2>&1
    rc=$?
    set -e
    # The last status line: executions, coverage, corpus.
    grep -E '^#[0-9]+' "$out/fuzz.log" | tail -n 1 || true
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "$out/fuzz.log" || true
    if [ $rc -ne 0 ]; then
        echo "fuzz-$t stopped with status $rc: see $out/fuzz.log and $out/crashes/"
        status=1
    fi
done
exit $status
