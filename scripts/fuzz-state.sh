#!/usr/bin/env bash
# Fuzzes setStateInformation: builds the fuzz target with clang-14 (libFuzzer + AddressSanitizer) in
# build-fuzz/ (or $VIMO_FUZZ_BUILD_DIR), seeds it with real state blocks and runs it for a bounded
# time. Exits non-zero when the fuzzer finds a crash, a hang, a leak or a runaway allocation; the
# input that did it is left in <build>/artifacts/. fuzz/corpus/ holds inputs that once broke it.
# Usage: scripts/fuzz-state.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=${VIMO_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${VIMO_JOBS:-$(( $(nproc) > 4 ? 4 : $(nproc) ))}

source scripts/ccache-env.sh

if [ ! -f "$build_dir/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$build_dir" -j "$jobs" --target state_fuzzer state_seeds

# The loaded MIDI map rewrites its file under HOME: keep that away from the real one.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch"

seeds="$build_dir/seeds"
corpus="$build_dir/corpus"
artifacts="$build_dir/artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build_dir/state_seeds" "$seeds"

run=("$build_dir/state_fuzzer" "$corpus" "$seeds" fuzz/corpus
     -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536
     -dict=fuzz/state.dict -artifact_prefix="$artifacts/" -print_final_stats=1)

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a "${run[@]}"
else
    "${run[@]}"
fi
