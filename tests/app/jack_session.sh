#!/usr/bin/env bash
# The built standalone app, unchanged, on a real JACK server: it is started with a state block and a
# device set-up in its wrapper settings file, hears a known signal through JACK, and what it plays must
# equal the offline render of the same state and signal sample for sample; once quit, its settings file
# must hold the state it ran on.
#
# Usage: jack_session.sh <preset|loop> <sigint|close> <app> <jack_probe> <app_session> <close_window> <jackd>
# Quitting: "sigint" sends SIGINT. JUCE 7.0.5 on Linux answers it by ending the message loop without
# the wrapper's quit request, so the wrapper does not ask the processor for its state and the settings
# file keeps the block it read at start-up. "close" closes the window as a user would (the display has
# no window manager; close_window sends WM_DELETE_WINDOW), and the wrapper stores the state anew.
# Needs a display (the test runs under xvfb-run). Starts its own JACK server with the dummy backend
# under a name of its own, and stops everything it started by process id.
#
# On a busy machine JUCE's JACK device may restart once after the app has already run blocks that
# reached no output, or only the ports it saw connected at first: it reads its active channels right
# after connecting, before the server has applied the connections, and corrects them later from the
# message thread, preparing the processor anew. Those blocks move the engine's random generator, so the
# comparison also finds how many of them ran (see app_session compare). The server runs synchronously with periods of 1024 frames and a client timeout
# of 20 s, so a starved machine delays periods instead of dropping them or the app; its xruns are late
# periods, not lost ones (the probe counts any gap in the sink's frames, and the comparison would show it).
set -u
case_name=$1 quit=$2 app=$3 probe=$4 session=$5 closer=$6 jackd=$7

rate=48000
period=1024

# shellcheck source=tests/app/jack_server.sh
source "$(dirname "$0")/jack_server.sh"
jack_private_shm "$0" "$@"

# The in-process checks, plain computing, run at the usual priority.
ahead=0
jack_run_ahead && ahead=10
session_tool() { nice -n "$ahead" "$session" "$@"; }

top=$(mktemp -d)
work= home= settings=

probe_pid= app_pid= closer_pid=

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Sends a signal (NONE: none) and waits up to $3 tenths of a second for the process to end; true
# when it did, with its exit status in last_status.
last_status=
stop_pid() {
    local pid=$1 sig=$2 tenths=$3
    [ -n "$pid" ] || return 0
    [ "$sig" = NONE ] || { alive "$pid" && kill "-$sig" "$pid" 2>/dev/null; }
    for _ in $(seq "$tenths"); do
        if ! alive "$pid"; then
            wait "$pid" 2>/dev/null
            last_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Stops what the session started and clears what its server left behind.
stop_session() {
    stop_pid "$app_pid" KILL 20
    stop_pid "$closer_pid" TERM 20 || stop_pid "$closer_pid" KILL 20
    stop_pid "$probe_pid" TERM 30 || stop_pid "$probe_pid" KILL 20
    jack_server_stop
    app_pid= closer_pid= probe_pid=
}

cleanup() {
    stop_session
    if [ -n "${VIMO_E2E_KEEP:-}" ]; then echo "kept $top"; else rm -rf "$top"; fi
}
trap cleanup EXIT

show_logs() {
    for log in jackd probe app closer; do
        [ -s "$work/$log.log" ] && { echo "--- $log output:"; tail -n 30 "$work/$log.log"; }
    done
}

fail() {
    echo "FAILED: $*"
    exit 1
}

fail_session() {
    echo "FAILED: $*"
    show_logs
    exit 1
}

# The app on a fresh server in work folder $1; any failure ends the test.
run_session() {
    work=$1
    home="$work/home"
    settings="$home/.config/VIMO TAMBRELO.settings"
    mkdir -p "$home"

    jack_server_start "$jackd" "vimo-e2e-$$-$(basename "$work")" "$rate" "$period" "$work/jackd.log"

    HOME="$home" session_tool prepare "$work" "$settings" "$case_name" || fail_session "could not prepare the session"

    jack_probe_start "$probe" "$work/signal.f32" "$work/recording.f32" "$work/ready" 400 "$work/probe.log"
    probe_pid=$jack_probe_pid
    jack_alive "$jack_server_pid" || fail_session "jackd exited"
    [ -s "$work/ready" ] || fail_session "the probe could not reach the JACK server"
    read -r server_rate server_period <"$work/ready"
    [ "$server_rate $server_period" = "$rate $period" ] || fail_session "the server runs at $server_rate Hz, $server_period frames"

    if [ "$quit" = close ]; then
        "$closer" "VIMO TAMBRELO" "$work/closer-ready" "$work/close" 560 >"$work/closer.log" 2>&1 &
        closer_pid=$!
        for _ in $(seq 600); do [ -s "$work/closer-ready" ] && break; sleep 0.1; done
        [ -s "$work/closer-ready" ] || fail_session "close_window did not reach the display"
    fi

    HOME="$home" "$app" >"$work/app.log" 2>&1 &
    app_pid=$!

    # The app connects to the probe's clients when it opens its device; a starved machine takes
    # its time, so this is a limit for a hang only.
    for _ in $(seq 1800); do
        [ -f "$work/recording.f32.started" ] && break
        alive "$app_pid" || fail_session "the app exited while starting"
        sleep 0.1
    done
    [ -f "$work/recording.f32.started" ] || fail_session "the app did not connect to the probe within 180 seconds"

    # The probe finishes its recording once the whole signal has come back through the app.
    for _ in $(seq 3600); do
        [ -f "$work/recording.f32" ] && break
        alive "$app_pid" || fail_session "the app exited while playing"
        alive "$probe_pid" || fail_session "the probe stopped before its recording was complete"
        sleep 0.1
    done
    [ -f "$work/recording.f32" ] || fail_session "no recording within 360 seconds"
    sleep 0.2
    cat "$work/probe.log"

    # Quit while the device still runs; the wrapper writes its settings file on the way out.
    alive "$app_pid" || fail_session "the app exited before it was told to quit"
    if [ "$quit" = close ]; then
        echo "$app_pid" >"$work/close.part" && mv "$work/close.part" "$work/close"
        stop_pid "$closer_pid" NONE 300 && [ "$last_status" = 0 ] || fail_session "the app's window could not be asked to close"
        closer_pid=
        stop_pid "$app_pid" NONE 300 || fail_session "the app did not quit within 30 seconds of its window being closed"
    else
        stop_pid "$app_pid" INT 300 || fail_session "the app did not quit within 30 seconds of SIGINT"
    fi
    app_status=$last_status
    app_pid=
    stop_pid "$probe_pid" TERM 30 || fail_session "the probe did not stop"
    probe_status=$last_status
    probe_pid=
    [ "$probe_status" = 0 ] || fail_session "the probe's recording was incomplete"

    result=0
    session_tool compare "$work" || result=1
    HOME="$home" session_tool check-saved "$work" "$settings" "$quit" || result=1
    [ "$app_status" = 0 ] || { echo "the app exited with status $app_status"; result=1; }
    [ $result = 0 ] || fail_session "the app's session did not hold"
    return 0
}

[ -n "${DISPLAY:-}" ] || fail "no display: run the tests under xvfb-run (scripts/test.sh does)"

run_session "$top/session"
echo "the app played the offline render's output through JACK and its settings file holds its state after quitting"
