#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
# Tests run under a virtual display, with HOME in a fresh temporary folder so that
# nothing touches a real Music folder or settings file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
VIMO_JOBS=${VIMO_JOBS:-$(nproc)} scripts/build.sh

build_dir=${VIMO_BUILD_DIR:-build}
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT

cd "$build_dir"
HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure -j "$(nproc)" --timeout 600
