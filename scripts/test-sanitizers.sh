#!/usr/bin/env bash
# Runs the tests under the sanitizers, each in its own build folder:
#   build-asan: AddressSanitizer + UndefinedBehaviorSanitizer (VIMO_SANITIZE), every test through CTest;
#   build-tsan: ThreadSanitizer, the band stress test (instances rendering on their own threads while
#               the message thread joins, leaves and switches sources) and the state asked for on a
#               host's thread while the timer refreshes the kept loop copy.
# Usage: scripts/test-sanitizers.sh [asan|tsan]   (both when no argument is given)
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
jobs=${VIMO_JOBS:-$(( $(nproc) > 4 ? 4 : $(nproc) ))}

source scripts/ccache-env.sh

test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
# -noreset: see test.sh (a display resetting between test processes drops one that just connected).
on_display() { HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; }

if [ "$which" = all ] || [ "$which" = asan ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMO_SANITIZE=ON "${launcher[@]}"
    cmake --build build-asan -j "$jobs"
    # JUCE's leak detector and ours agree on what a leak is; the app's own exit is checked too.
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        on_display ctest --output-on-failure -j "$jobs" --timeout 900)
fi

if [ "$which" = all ] || [ "$which" = tsan ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        "-DCMAKE_CXX_FLAGS=-fsanitize=thread" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread"
    cmake --build build-tsan -j "$jobs" --target processor_tests
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        on_display ./processor_tests --gtest_filter='BandStress.*:LastLoop.AStateAskedForOnAnotherThreadWhileTheTimerRefreshesCarriesTheLoop')
fi
