#!/usr/bin/env bash
# Does the audio keep time while the interface works? The built standalone app on a JACK server
# (dummy backend, 48 kHz, 256-frame periods, the default asynchronous mode) playing a heavy sound:
#   1. JACK's xruns over 60 s with the window hidden (unmapped, scene at STILL), then over 60 s with
#      the PLAY page's mirage scene drawing at 30 FPS and the pointer moving over it; each beside a
#      baseline, the xruns of the same server over as long with only jack_metro as its client (the
#      dummy backend misses deadlines of its own on a busy or virtual machine), and the load average
#      during each count;
#   2. the app's CPU use (user + system, from /proc) over 10 s with the editor idle at 30 FPS, at
#      15 FPS and at STILL, with the window shown and unmapped: all told, and the message thread, the
#      audio thread and JUCE's timer thread apart.
# A measurement, not a test: the figures depend on the machine and on what else runs on it.
#
# Usage: bench/audio_timing.sh [build folder]   (default: build; needs jackd, jack_metro, Xvfb, xdotool)
# Shorter runs for a try: XRUN_SECONDS=10 CPU_SECONDS=3 bench/audio_timing.sh
set -u
build=$(cd "${1:-build}" && pwd)
app="$build/VimoTambrelo_artefacts/Release/Standalone/VIMO TAMBRELO"
state_tool="$build/app_state"
xrun_seconds=${XRUN_SECONDS:-60}
cpu_seconds=${CPU_SECONDS:-10}
for tool in jackd jack_metro Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$app" ] && [ -x "$state_tool" ] || { echo "build the app and app_state first (scripts/build.sh)"; exit 1; }

top=$(mktemp -d)
home="$top/home"
editor_settings="$home/.config/Pellmark Kaltrow/VIMO TAMBRELO.settings"
mkdir -p "$home" "$(dirname "$editor_settings")"
xvfb_pid= jackd_pid= app_pid= mover_pid= metro_pid=

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
stop() { alive "$1" && { kill -TERM "$1" 2>/dev/null; for _ in $(seq 50); do alive "$1" || break; sleep 0.1; done; alive "$1" && kill -KILL "$1"; }; wait "$1" 2>/dev/null; }
cleanup() {
    stop "$mover_pid"; stop "$app_pid"; stop "$metro_pid"; stop "$jackd_pid"; stop "$xvfb_pid"
    rm -rf /dev/shm/jack_sem."$(id -u)"_"$server"_* /dev/shm/jack_"$server"_* 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$top/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$top/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$top/display")"

server="vimo-timing-$$"
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd -n "$server" -d dummy -r 48000 -p 256 >"$top/jackd.log" 2>&1 &
jackd_pid=$!
sleep 2
alive "$jackd_pid" || { echo "jackd did not start:"; cat "$top/jackd.log"; exit 1; }

HOME="$top/tool" "$state_tool" heavy "$home/.config/VIMO TAMBRELO.settings" || { echo "could not write the settings"; exit 1; }

# rate: 0 = 30 FPS, 1 = 15 FPS, 2 = STILL
start_app() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="animaRate" val="%s"/>\n</PROPERTIES>\n' "$1" >"$editor_settings"
    HOME="$home" "$app" >>"$top/app.log" 2>&1 &
    app_pid=$!
    wid=
    for _ in $(seq 200); do
        wid=$(xdotool search --onlyvisible --pid "$app_pid" --name '^VIMO TAMBRELO$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "the app's window did not show"; exit 1; }
    sleep 4   # the device running, the memory filling
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

stop_app() { stop "$app_pid"; app_pid=; }

xruns() { grep -ci xrun "$top/jackd.log"; }

# The xruns over $xrun_seconds and the mean one-minute load average over them (sampled every
# second): "count load".
count_xruns() {
    local before end loads=
    before=$(xruns)
    end=$((SECONDS + xrun_seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        loads="$loads $(cut -d' ' -f1 /proc/loadavg)"
        sleep 1
    done
    echo "$(( $(xruns) - before )) $(echo "$loads" | awk '{ for (i = 1; i <= NF; ++i) sum += $i; printf "%.1f", sum / NF }')"
}

# The baseline: the same server with only a trivial client, JACK's example metronome playing into
# the outputs, over as long as the app's count: sets alone to "count load".
baseline_xruns() {
    jack_metro -n vimo-metro -b 120 >>"$top/metro.log" 2>&1 &
    metro_pid=$!
    sleep 4   # as long as the app is given to settle
    jack_connect vimo-metro:120_bpm system:playback_1 >/dev/null 2>&1
    jack_connect vimo-metro:120_bpm system:playback_2 >/dev/null 2>&1
    alive "$metro_pid" || { echo "jack_metro did not start:"; cat "$top/metro.log"; exit 1; }
    alone=$(count_xruns)
    stop "$metro_pid"; metro_pid=
}

# "app N (load L), jack_metro alone M (load K)" from two "count load" pairs.
beside() { echo "$1 $2" | awk '{ printf "app %4d (load %s), jack_metro alone %4d (load %s)", $1, $2, $3, $4 }'; }

# Per thread, in clock ticks: "tid ticks" for every thread of the app.
thread_ticks() {
    local t
    for t in /proc/"$app_pid"/task/*; do
        echo "$(basename "$t") $(awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null)"
    done
}

# The app's threads over $cpu_seconds, in % of one core: all, message, audio, timer, the rest.
# The message thread is the process's first thread, the timer thread is named "JUCE Timer", and the
# audio thread is JACK's process thread: the busiest of the others while the heavy sound plays.
cpu_by_thread() {
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(thread_ticks)
    sleep "$cpu_seconds"
    after=$(thread_ticks)
    join <(echo "$before" | sort) <(echo "$after" | sort) | while read -r tid b a; do
        echo "$tid $(cat "/proc/$app_pid/task/$tid/comm" 2>/dev/null | tr ' ' '_') $(( a - b ))"
    done | awk -v pid="$app_pid" -v hz="$hz" -v secs="$cpu_seconds" '
        BEGIN { scale = 100 / (hz * secs) }
        { all += $3
          if ($1 == pid) message = $3
          else if ($2 == "JUCE_Timer") timer += $3
          else { rest += $3; if ($3 > audio) audio = $3 } }
        END { printf "all %5.1f  message %5.1f  audio %5.1f  timer %5.1f  other %5.1f\n",
                     all * scale, message * scale, audio * scale, timer * scale, (rest - audio) * scale }'
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

baseline_xruns
start_app 2
xdotool windowunmap "$wid"
hidden=$(count_xruns)
stop_app
echo "xruns in ${xrun_seconds} s, heavy sound, window hidden:                 $(beside "$hidden" "$alone")"

baseline_xruns
start_app 0
# The pointer wanders over the scene (left part of the PLAY page) the whole time.
(
    while :; do
        for step in $(seq 0 19); do
            xdotool mousemove $((X + 80 + step * 30)) $((Y + HEIGHT - 480 + (step % 5) * 60))
            sleep 0.05
        done
    done
) &
mover_pid=$!
moving=$(count_xruns)
stop "$mover_pid"; mover_pid=
stop_app
echo "xruns in ${xrun_seconds} s, heavy sound, scene at 30 FPS, pointer moving: $(beside "$moving" "$alone")"

for rate in 0 1 2; do
    name=$(echo "30 FPS" "15 FPS" "STILL" | awk -v i=$rate '{ print (i == 0 ? $1 " " $2 : i == 1 ? $3 " " $4 : $5) }')
    start_app "$rate"
    xdotool mousemove $((X + WIDTH - 20)) $((Y + HEIGHT - 10))
    sleep 1
    echo "app CPU over ${cpu_seconds} s, % of one core, editor idle at ${name}, shown:    $(cpu_by_thread)"
    xdotool windowunmap "$wid"
    sleep 1
    echo "app CPU over ${cpu_seconds} s, % of one core, editor idle at ${name}, unmapped: $(cpu_by_thread)"
    stop_app
done
