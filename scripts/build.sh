#!/usr/bin/env bash
# Configures (once) and builds everything in build/ (or $VIMO_BUILD_DIR), Release, through ccache.
# Extra arguments go to CMake's configure step, e.g. -DVIMO_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VIMO_BUILD_DIR:-build}
jobs=${VIMO_JOBS:-$(( $(nproc) > 4 ? 4 : $(nproc) ))}

source scripts/ccache-env.sh

if [ ! -f "$build_dir/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
fi
cmake --build "$build_dir" -j "$jobs"
