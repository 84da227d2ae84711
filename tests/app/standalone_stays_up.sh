#!/usr/bin/env bash
# The standalone app starts on a display, keeps running until it is told to stop, and stores its
# state in the wrapper's settings file when it does.
# Usage: standalone_stays_up.sh <path to the app binary>
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" &
pid=$!
sleep 4   # proves the app does not exit by itself: a fixed time
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the app exited early with status $?"
    exit 1
fi
kill -INT "$pid"
# A limit for a hang, not a pace: a busy machine, or the sanitizers, slow the quit and its save.
for _ in $(seq 1200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "the app did not quit on SIGINT"
    exit 1
fi
# Ctrl-C is a quit like any other: the wrapper's settings must now hold the app's state.
settings="$home/.config/VIMO TAMBRELO.settings"
if ! grep -q 'name="filterState"' "$settings" 2>/dev/null; then
    echo "the app quit on SIGINT without storing its state in $settings"
    exit 1
fi
echo "the app stayed up, quit on request and stored its state"
