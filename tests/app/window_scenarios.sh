#!/usr/bin/env bash
# The built standalone app, unchanged, driven by hand through its real window: xdotool moves the
# pointer, clicks, drags and types on the test display, and each scenario is judged by what the app
# leaves behind (the wrapper's settings file with the sound, the editor's own settings file) and by
# screenshots of the window.
#
# Usage: window_scenarios.sh <case> <app> <app_state> <close_window>
#   view      first start in SPACE at 100 %; VIMO and 115 % from the view menu; quit; the next start
#             is VIMO at 1150 x 736
#   preset    the next factory preset, a knob moved and Ctrl+Z: the stored sound is the preset's
#   reset     RESET EVERYTHING from the RESET panel, then Ctrl+Z: the stored sound is the preset's
#   pad       the pad panel opened from its key, a drag on the pad, closed with Escape
#   resize    the window's corner dragged smaller; the next start keeps that size
#   bad-input settings files that are truncated or not XML: the app starts on its defaults and quits
#   pictures <folder>  (not a test) screenshots of the four pages in both skins and of an overlay
#
# Places on the window are in the editor's 1000 x 640 design units, scaled to the window. Each run
# starts its own Xvfb display without a window manager; close_window closes the window as one would
# (see jack_session.sh). Needs Xvfb, xdotool and ImageMagick's import, convert and compare.
set -u
case_name=$1 app=$2 state_tool=$3 closer=$4
shift 4

top=$(mktemp -d)
home="$top/home"
wrapper_settings="$home/.config/VIMO TAMBRELO.settings"
editor_settings="$home/.config/Pellmark Kaltrow/VIMO TAMBRELO.settings"
mkdir -p "$home"

app_pid= closer_pid= xvfb_pid= wid= run=0
# The window's frame around the editor (border, title bar, the wrapper's notice), measured at start.
chrome_w=8

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

stop_pid() {
    local pid=$1 tenths=$2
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

cleanup() {
    alive "$app_pid" && kill -KILL "$app_pid" 2>/dev/null
    alive "$closer_pid" && kill -TERM "$closer_pid" 2>/dev/null
    alive "$xvfb_pid" && kill -TERM "$xvfb_pid" 2>/dev/null
    if [ -n "${VIMO_E2E_KEEP:-}" ]; then echo "kept $top"; else rm -rf "$top"; fi
}
trap cleanup EXIT

fail() {
    echo "FAILED ($case_name): $*"
    for log in "$top"/app-*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):"; grep -v XRun "$log" | tail -n 15; }
    done
    exit 1
}

# Starts the app (and the window closer before it) and waits for its window.
start_app() {
    run=$((run + 1))
    rm -f "$top/ready" "$top/go"
    "$closer" "VIMO TAMBRELO" "$top/ready" "$top/go" 120 >"$top/closer-$run.log" 2>&1 &
    closer_pid=$!
    for _ in $(seq 50); do [ -s "$top/ready" ] && break; sleep 0.1; done
    [ -s "$top/ready" ] || fail "close_window did not reach the display"

    HOME="$home" "$app" >"$top/app-$run.log" 2>&1 &
    app_pid=$!
    wid=
    for _ in $(seq 200); do
        alive "$app_pid" || fail "the app exited while starting"
        wid=$(xdotool search --onlyvisible --pid "$app_pid" --name '^VIMO TAMBRELO$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window within 20 seconds"
    sleep 1.5   # the editor's first frames and the window's final size
    measure
}

# The editor's place and scale on the screen: it fills the window's width inside the border and
# sits at the bottom of the frame, at the design's 1000 x 640 shape.
measure() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    editor_w=$((win_w - chrome_w))
    editor_h=$(( (editor_w * 640 + 500) / 1000 ))
    editor_x=$((win_x + chrome_w / 2))
    editor_y=$((win_y + win_h - chrome_w / 2 - editor_h))
}

# A design point on the screen.
at() { echo "$((editor_x + $1 * editor_w / 1000)) $((editor_y + $2 * editor_w / 1000))"; }

click() {
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") sleep 0.15 click 1
    sleep 0.4
}

keys() {
    xdotool key --delay 120 "$@"
    sleep 0.4
}

# Moves the pointer off the editor's controls (onto the status line) so no hover text shows.
rest() {
    # shellcheck disable=SC2046
    xdotool mousemove $(at 990 630)
    sleep 0.6
}

shot() {
    import -window root -crop "${editor_w}x${editor_h}+${editor_x}+${editor_y}" +repage "$1"
}

# The part of a screenshot given in design units.
crop() {
    local file=$1 x=$2 y=$3 w=$4 h=$5 out=$6
    convert "$file" -crop "$((w * editor_w / 1000))x$((h * editor_w / 1000))+$((x * editor_w / 1000))+$((y * editor_w / 1000))" +repage "$out"
}

# How many pixels of two same-sized pictures differ.
pixels_apart() {
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

quit_app() {
    echo "$app_pid" >"$top/go.part" && mv "$top/go.part" "$top/go"
    stop_pid "$closer_pid" 50 && [ "$last_status" = 0 ] || fail "the window could not be asked to close"
    closer_pid=
    stop_pid "$app_pid" 100 || fail "the app did not quit within 10 seconds of its window being closed"
    [ "$last_status" = 0 ] || fail "the app exited with status $last_status"
    app_pid=
}

setting() {
    grep -o "name=\"$1\" val=\"[^\"]*\"" "$editor_settings" 2>/dev/null | sed 's/.*val="\(.*\)"/\1/'
}

stored_sound() { HOME="$top/tool" "$state_tool" stored "$wrapper_settings"; }
preset_sound() { HOME="$top/tool" "$state_tool" preset "$1"; }
mkdir -p "$top/tool"

# The design's places used below.
skin_key="749 29"; next_key="477 29"; reset_key="674 29"; history_key="650 29"; random_key="578 29"
pad_key="698 29"
tab_x=(794 846 898 950); tab_y=30
everything_pick="248 553"; reset_button="415 591"
mix_knob="723 538"; pad_drag="480 430"

# A display of its own: the real pointer moves here, and no other test's window can cover the app's.
command -v Xvfb >/dev/null || fail "no Xvfb"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$top/display" >"$top/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$top/display" ] && break; sleep 0.1; done
[ -s "$top/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$top/display")"

case "$case_name" in
view)
    start_app
    chrome_h=$((win_h - editor_h))
    [ "$editor_w" = 1000 ] || fail "the first start is $editor_w wide, not 1000"
    shot "$top/space.png"
    # The view menu from the keyboard: its first items are SPACE, VIMO, then the sizes 70 % up.
    # shellcheck disable=SC2086
    click $skin_key
    keys Down Down Return
    # shellcheck disable=SC2086
    click $skin_key
    keys Down Down Down Down Down Down Return
    sleep 1
    measure
    [ "$editor_w" = 1150 ] || fail "after 115 % from the view menu the editor is $editor_w wide"
    rest
    shot "$top/vimo.png"
    [ "$(setting skin)" = 0 ] || fail "the editor's settings hold skin \"$(setting skin)\" after VIMO was chosen"
    quit_app

    start_app
    [ "$editor_w" = 1150 ] && [ $((win_h - chrome_h)) = 736 ] \
        || fail "the second start is $editor_w x $((win_h - chrome_h)), not 1150 x 736"
    shot "$top/vimo-again.png"
    # The skin shows: the header's sky in VIMO is not the one in SPACE.
    convert "$top/space.png" -resize 1150x736! "$top/space-scaled.png"
    crop "$top/space-scaled.png" 0 560 1000 50 "$top/space-sky.png"
    crop "$top/vimo-again.png" 0 560 1000 50 "$top/vimo-sky.png"
    apart=$(pixels_apart "$top/space-sky.png" "$top/vimo-sky.png")
    [ "${apart:-0}" -gt 1000 ] || fail "the VIMO skin looks like SPACE ($apart pixels apart)"
    quit_app
    echo "first start SPACE at 1000 x 640; VIMO at 115 % from the view menu; started again at 1150 x 736 in VIMO"
    ;;
preset | reset)
    start_app
    # shellcheck disable=SC2086
    click $next_key
    rest
    # Where the change shows: the MIX knob, or for a reset the whole right column of knobs.
    if [ "$case_name" = preset ]; then area="680 500 90 70"; else area="640 64 336 552"; fi
    crop_before="$top/before.png"
    # shellcheck disable=SC2086
    shot "$top/a.png"; crop "$top/a.png" $area "$crop_before"
    if [ "$case_name" = preset ]; then
        # The OUTPUT section's MIX knob, dragged down.
        set -- $mix_knob
        # shellcheck disable=SC2046
        xdotool mousemove $(at "$1" "$2") mousedown 1 sleep 0.2 mousemove_relative 0 40 sleep 0.2 \
            mousemove_relative 0 40 sleep 0.2 mouseup 1
        what="moving the MIX knob"
    else
        # shellcheck disable=SC2086
        click $reset_key
        # shellcheck disable=SC2086
        click $everything_pick
        # shellcheck disable=SC2086
        click $reset_button
        keys Escape
        what="RESET EVERYTHING"
    fi
    rest
    # shellcheck disable=SC2086
    shot "$top/b.png"; crop "$top/b.png" $area "$top/after.png"
    [ "$(pixels_apart "$crop_before" "$top/after.png")" -gt 50 ] || fail "$what changed nothing on the knobs"
    keys ctrl+z
    rest
    # shellcheck disable=SC2086
    shot "$top/c.png"; crop "$top/c.png" $area "$top/undone.png"
    apart=$(pixels_apart "$crop_before" "$top/undone.png")
    [ "$apart" -lt 30 ] || fail "Ctrl+Z after $what left the knobs $apart pixels from the preset's"
    quit_app
    stored_sound >"$top/stored.txt" || fail "the wrapper's settings file holds no sound after quitting"
    name=$(head -n 1 "$top/stored.txt")
    preset_sound "$name" >"$top/preset.txt" || fail "the stored preset name \"$name\" is no factory preset"
    diff "$top/preset.txt" "$top/stored.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "the stored sound is not the preset's"; }
    echo "loaded \"$name\" with the next-preset key; $what and Ctrl+Z: the stored sound is the preset's"
    ;;
resize)
    start_app
    # The corner: the window's bottom-right pixels, dragged up and left by 150 x 96 screen pixels.
    corner_x=$((editor_x + editor_w - 4)) corner_y=$((editor_y + editor_h - 4))
    xdotool mousemove "$corner_x" "$corner_y" mousedown 1 sleep 0.2 \
        mousemove $((corner_x - 75)) $((corner_y - 48)) sleep 0.2 \
        mousemove $((corner_x - 150)) $((corner_y - 96)) sleep 0.3 mouseup 1
    sleep 1
    measure
    resized=$editor_w
    [ "$resized" -lt 900 ] && [ "$resized" -gt 800 ] || fail "dragging the corner left the editor $resized wide"
    scale=$(setting scale)
    quit_app
    [ -n "$scale" ] || scale=$(setting scale)
    [ -n "$scale" ] || fail "the editor's settings hold no scale after the corner was dragged"
    start_app
    [ "$editor_w" = "$resized" ] || fail "the next start is $editor_w wide, the corner left it $resized (scale $scale)"
    quit_app
    echo "the corner made the editor $resized wide (scale $scale) and the next start kept it"
    ;;
pad)
    start_app
    rest
    # The band below the scene that the pad panel covers while it is open: knobs that stand still.
    shot "$top/a.png"; crop "$top/a.png" 150 480 700 130 "$top/closed.png"
    # shellcheck disable=SC2086
    click $pad_key
    rest
    shot "$top/b.png"; crop "$top/b.png" 150 480 700 130 "$top/open.png"
    [ "$(pixels_apart "$top/closed.png" "$top/open.png")" -gt 5000 ] || fail "the PAD key opened no panel over the page"
    # A drag across the pad's square.
    set -- $pad_drag
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") mousedown 1 sleep 0.2 mousemove_relative 30 20 sleep 0.2 \
        mousemove_relative 30 20 sleep 0.2 mouseup 1
    sleep 0.4
    alive "$app_pid" || fail "the app exited during the drag on the pad"
    keys Escape
    rest
    shot "$top/c.png"; crop "$top/c.png" 150 480 700 130 "$top/closed-again.png"
    apart=$(pixels_apart "$top/closed.png" "$top/closed-again.png")
    [ "$apart" -lt 2000 ] || fail "Escape left the pad panel over the page ($apart pixels apart)"
    quit_app
    echo "the PAD key opened the pad panel, a drag on the pad, Escape closed it"
    ;;
bad-input)
    # Each: a file to spoil, what to write into it; the app must start at its default size and quit.
    mkdir -p "$(dirname "$editor_settings")"
    good_wrapper='<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="filterState" val="'
    for spoil in wrapper-text wrapper-truncated editor-text editor-truncated both-empty; do
        rm -f "$wrapper_settings" "$editor_settings"
        case $spoil in
            wrapper-text) printf 'this is not XML \x01\x02\xff' >"$wrapper_settings" ;;
            wrapper-truncated) printf '%s' "$good_wrapper" >"$wrapper_settings"; head -c 7000 /dev/urandom | base64 -w0 >>"$wrapper_settings" ;;
            editor-text) printf '\xff\xfe garbage {' >"$editor_settings" ;;
            editor-truncated) printf '<?xml version="1.0"?>\n<PROPERTIES>\n  <VALUE name="scale" val="1.3' >"$editor_settings" ;;
            both-empty) : >"$wrapper_settings"; : >"$editor_settings" ;;
        esac
        start_app
        sleep 1
        alive "$app_pid" || fail "$spoil: the app exited"
        [ "$editor_w" = 1000 ] || fail "$spoil: the editor opened $editor_w wide, not at its default 1000"
        quit_app
        stored_sound >/dev/null || fail "$spoil: after quitting the wrapper's settings file holds no sound"
        echo "$spoil: started on the defaults and quit cleanly"
    done
    ;;
pictures)
    out=${1:?a folder for the pictures}
    mkdir -p "$out"
    start_app
    for skin in space vimo; do
        if [ "$skin" = vimo ]; then
            # shellcheck disable=SC2086
            click $skin_key
            keys Down Down Return
        fi
        for i in 0 1 2 3; do
            click "${tab_x[$i]}" "$tab_y"
            rest
            sleep 1
            shot "$out/$skin-$(echo PLAY LOOP FX DIPS | cut -d' ' -f$((i + 1)) | tr 'A-Z' 'a-z').png"
        done
    done
    click "${tab_x[0]}" "$tab_y"
    # shellcheck disable=SC2086
    click $random_key
    rest
    shot "$out/vimo-random.png"
    quit_app
    echo "pictures in $out"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0
