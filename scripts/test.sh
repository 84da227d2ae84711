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
# -noreset: by default the display resets whenever its last client leaves, and that reset drops a
# client that has just connected (a test process then dies of SIGPIPE). Hundreds of short test
# processes come and go on this one display, so it must stay up as it is.
HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure -j "$(nproc)" --timeout 600
