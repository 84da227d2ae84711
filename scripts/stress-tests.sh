#!/usr/bin/env bash
# Runs the whole test suite N times in a row (default 5) on a machine made busy on purpose: CTest runs
# twice as many tests at once as there are cores, and one spinning process per core competes with
# them. Prints each run's time and failures; the full output of each run stays in
# build/stress-logs/. A test that fails only here waits a fixed time for something instead of waiting
# for it, or has found a race.
# Usage: scripts/stress-tests.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/stress-tests.sh [runs]" >&2
    exit 64
fi

VIMO_JOBS=${VIMO_JOBS:-$(nproc)} scripts/build.sh

build_dir=${VIMO_BUILD_DIR:-build}
cores=$(nproc)
logs="$build_dir/stress-logs"
mkdir -p "$logs"
test_home=$(mktemp -d)

spinners=()
stop_spinners() {
    local pid
    for pid in "${spinners[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${spinners[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    spinners=()
}
trap 'stop_spinners; rm -rf "$test_home"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((core = 0; core < cores; ++core)); do
    (while :; do :; done) &
    spinners+=("$!")
done
echo "stress: ${#spinners[@]} spinning processes (${spinners[*]}), ctest -j $((2 * cores)), $runs runs"

failed_runs=0
for ((run = 1; run <= runs; ++run)); do
    log="$logs/run-$run.log"
    home="$test_home/run-$run"
    mkdir -p "$home"
    start=$(date +%s)
    status=0
    # -noreset: as in scripts/test.sh, the display must outlive each short test process.
    (cd "$build_dir" && HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --output-on-failure -j "$((2 * cores))" --timeout 600) >"$log" 2>&1 || status=$?
    seconds=$(($(date +%s) - start))

    summary=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" || echo "no CTest summary (exit $status)")
    echo "run $run: ${seconds} s, $summary"
    if [ "$status" -ne 0 ]; then
        failed_runs=$((failed_runs + 1))
        # CTest lists the failures after this line, one a line.
        sed -n '/The following tests FAILED:/,$p' "$log" | tail -n +2 | grep -E '^[[:space:]]+[0-9]+ - ' || true
    fi
done

echo "stress: $failed_runs of $runs runs had failures; logs in $logs"
[ "$failed_runs" -eq 0 ]
