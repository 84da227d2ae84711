#!/usr/bin/env bash
# Runs one test process on an X display of its own. On a display shared by tests running side by side,
# another test's window covers this one's (and paints it when it leaves), takes the keyboard focus or
# is closed while this one asks about it; a test of what the editor paints or where the focus is then
# measures the other test. Xvfb picks a free display number itself (-displayfd), so many can start at
# once.
# Usage: display_of_its_own.sh <test binary> [arguments...]
set -u

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
xvfb_pid=$!

# Xvfb can lose a SIGTERM that arrives while it is still setting up (a test that never opens the
# display ends that quickly), so it is asked again, and then killed, rather than waited for forever.
stop_display() {
    for tenth in $(seq 50); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        [ $((tenth % 10)) = 1 ] && kill -TERM "$xvfb_pid" 2>/dev/null
        sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$fd_file"
}
trap stop_display EXIT

# A busy machine may take a while to start it; a dead server ends the wait at once.
for _ in $(seq 600); do
    [ -s "$fd_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if ! [ -s "$fd_file" ]; then
    echo "display_of_its_own.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$fd_file")"
"$@"
