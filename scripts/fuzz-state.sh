#!/usr/bin/env bash
# Fuzzes setStateInformation and the user preset reader: builds the fuzz targets with clang-14
# (libFuzzer + AddressSanitizer) in build-fuzz/ (or $VIMO_FUZZ_BUILD_DIR), seeds them with real state
# blocks and preset files and runs each for a bounded time. Exits non-zero when a fuzzer finds a
# crash, a hang, a leak or a runaway allocation; the input that did it is left in <build>/artifacts/.
# fuzz/corpus/ holds state blocks and fuzz/preset-corpus/ preset files that once broke them.
# Usage: scripts/fuzz-state.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=${VIMO_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${VIMO_JOBS:-$(( $(nproc) > 4 ? 4 : $(nproc) ))}

source scripts/ccache-env.sh

if [ ! -f "$build_dir/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build "$build_dir" -j "$jobs" --target state_fuzzer preset_fuzzer state_seeds

# The loaded MIDI map rewrites its file under HOME: keep that away from the real one.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch"

seeds="$build_dir/seeds"
preset_seeds="$build_dir/preset-seeds"
artifacts="$build_dir/artifacts"
mkdir -p "$seeds" "$preset_seeds" "$artifacts" "$build_dir/corpus" "$build_dir/preset-corpus"
"$build_dir/state_seeds" "$seeds" "$preset_seeds"

fuzz() {
    local run=("$@" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536
               -dict=fuzz/state.dict -artifact_prefix="$artifacts/" -print_final_stats=1)
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a "${run[@]}"
    else
        "${run[@]}"
    fi
}

fuzz "$build_dir/state_fuzzer" "$build_dir/corpus" "$seeds" fuzz/corpus
fuzz "$build_dir/preset_fuzzer" "$build_dir/preset-corpus" "$preset_seeds" fuzz/preset-corpus
