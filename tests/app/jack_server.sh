# shellcheck shell=bash
# A JACK server of the test's own for the built app, and jack_probe's two clients on it: sourced by
# jack_session.sh and window_scenarios.sh. The server runs the dummy backend under a name of its own
# (exported as JACK_DEFAULT_SERVER, so the app and the probe find it and no other test's server), and
# is stopped by its process id; what a stopped server leaves in /dev/shm is cleared after it.
#
#   jack_server_start <jackd> <name> <rate> <period> <log>   sets jack_server_pid
#   jack_probe_start <probe> <signal> <recording> <ready file> <timeout s> <log>
#                                       sets jack_probe_pid once both clients are up; false when the
#                                       server is gone or the probe could not reach it in 30 tries
#   jack_server_stop                    stops the server (TERM, then KILL) and clears after it
#   jack_private_shm "$0" "$@"           runs the calling script again with a /dev/shm of its own
#   jack_run_ahead                      raises the calling script's priority where allowed
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1

jack_server_pid= jack_server_name= jack_probe_pid=

# JACK keeps its registry, segments, semaphores and sockets in /dev/shm, shared by every server of
# the user: a server killed there (by a timeout, or by SIGKILL after a slow shutdown) leaves its slot
# in the registry, which only a server of the same name reclaims, and after eight such slots every new
# server is refused ("Too many servers already active"). So the test runs in a mount namespace of its
# own with a fresh /dev/shm: its server sees no other's state, and what it leaves vanishes with the
# test however it ends. Where namespaces are not allowed, the shared /dev/shm is used and cleared
# after our own server as below. Call before starting anything; it does not return when it re-runs.
jack_private_shm() {
    local script=$1
    shift
    [ -z "${VIMO_JACK_PRIVATE_SHM:-}" ] || return 0
    local mounts='mount -t tmpfs -o mode=1777 vimo-jack-shm /dev/shm && exec "$0" "$@"'
    local how
    for how in "--mount" "--user --map-root-user --mount"; do
        # shellcheck disable=SC2086
        if unshare $how --propagation private -- sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
            export VIMO_JACK_PRIVATE_SHM=1
            # shellcheck disable=SC2086
            exec unshare $how --propagation private -- sh -c "$mounts" "$script" "$@"
        fi
    done
    echo "no mount namespace allowed: the JACK server shares /dev/shm with the machine's others"
}

# JACK would run the server and the clients' audio threads at real-time priority, which a test may
# not ask for. libjack itself gives a client's helper thread about a second to start and fails the
# client otherwise (the app then crashes inside libjack); on a machine busy with other work that second
# can run out. So a test with a JACK server runs a little ahead of that work where the system allows
# it (the calling script and what it starts). True when it does.
jack_run_ahead() { renice -n -10 -p $$ >/dev/null 2>&1; }

jack_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Waits up to $2 tenths of a second for process $1 to end; true when it did.
jack_wait_end() {
    for _ in $(seq "$2"); do
        jack_alive "$1" || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    return 1
}

# Synchronous mode (each period ends only when the whole graph has run, so source -> app -> sink
# lands in one period), no realtime scheduling, and a generous client timeout so a busy machine
# delays periods instead of dropping the app.
jack_server_start() {
    local jackd=$1 rate=$3 period=$4 log=$5
    jack_server_name=$2
    export JACK_DEFAULT_SERVER=$jack_server_name
    "$jackd" -n "$jack_server_name" -r -S -t 20000 -d dummy -r "$rate" -p "$period" >"$log" 2>&1 &
    jack_server_pid=$!
}

# The probe's clients must exist before the app starts: the wrapper opens the devices it names. A
# server that is still starting refuses them, so the probe is tried again until it reports ready; on
# a busy machine opening a client can take seconds, so a probe still trying is given ten before it
# is stopped and tried afresh.
jack_probe_start() {
    local probe=$1 signal=$2 recording=$3 ready=$4 timeout=$5 log=$6
    jack_probe_pid=
    for _ in $(seq 30); do
        jack_alive "$jack_server_pid" || return 1
        "$probe" "$signal" "$recording" "$ready" "$timeout" >"$log" 2>&1 &
        jack_probe_pid=$!
        for _ in $(seq 100); do
            [ -s "$ready" ] && return 0
            jack_alive "$jack_probe_pid" || break
            sleep 0.1
        done
        kill -TERM "$jack_probe_pid" 2>/dev/null
        jack_wait_end "$jack_probe_pid" 30 || kill -KILL "$jack_probe_pid" 2>/dev/null
        wait "$jack_probe_pid" 2>/dev/null
        jack_probe_pid=
        sleep 0.2
    done
    return 1
}

jack_server_stop() {
    local pid=$jack_server_pid clean_exit=1
    jack_server_pid=
    [ -n "$pid" ] || return 0
    jack_alive "$pid" && kill -TERM "$pid" 2>/dev/null
    jack_wait_end "$pid" 50 || { clean_exit=0; kill -KILL "$pid" 2>/dev/null; jack_wait_end "$pid" 20; }
    jack_alive "$pid" && return 0
    # What a stopped server of ours may leave: its semaphores and sockets, named after it.
    rm -rf /dev/shm/jack_sem."$(id -u)"_"$jack_server_name"_* /dev/shm/jack_"$jack_server_name"_* 2>/dev/null
    # A killed server also leaves its segments in JACK's shared registry; only clear that when no
    # JACK server at all is left on the machine, since every server of this user shares it.
    if [ $clean_exit = 0 ] && ! pgrep -x -u "$(id -u)" jackd >/dev/null; then
        rm -f /dev/shm/jack-"$(id -u)"-* /dev/shm/jack-shm-registry 2>/dev/null
    fi
}
