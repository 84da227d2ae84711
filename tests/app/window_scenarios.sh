#!/usr/bin/env bash
# The built standalone app, unchanged, driven by hand through its real window: xdotool moves the
# pointer, clicks, drags and types on the test display, and each scenario is judged by what the app
# leaves behind (the wrapper's settings file with the sound, the editor's own settings file) and by
# screenshots of the window.
#
# Usage: window_scenarios.sh <case> <app> <app_state> <close_window> [<jack_probe> <jackd>]
#   view      first start in SPACE at 100 %; VIMO and 115 % from the view menu; quit; the next start
#             is VIMO at 1150 x 736
#   preset    the next factory preset, a knob moved and Ctrl+Z: the stored sound is the preset's
#   reset     RESET EVERYTHING from the RESET panel, then Ctrl+Z: the stored sound is the preset's
#   history   the next factory preset, a knob moved, then the preset's row clicked in the HISTORY
#             panel: the stored sound is the preset's
#   user-preset  the next factory preset and a knob moved, saved under a new name through the save
#             dialog; on the next start INIT from the preset menu, then the saved preset from its USER
#             submenu: the stored sound and name are the file's. Damaged preset files in the folder,
#             picked from the same submenu, change nothing
#   random    a roll from the RANDOM dock changes the stored sound; on the next start another roll
#             and ORIGINAL: the stored sound is the one the app started on
#   loop      (with jack_probe and jackd) on a JACK server of its own, fed a signal: a loop recorded
#             with the LOOP page's loop switch shows on the tape and is stored; on the next start
#             a knob moved, CLEAR empties the tape (and is disabled with the focus on it), Ctrl+Z
#             takes the knob back, the looper's UNDO brings the loop back, and the same loop and
#             sound are stored again
#   pad       the pad panel opened from its key, a drag on the pad, closed with Escape
#   module-reset  the next factory preset, RESET picked with the mouse from the HAZE section's module
#             menu, then Ctrl+Z: the knobs and the stored sound are the preset's
#   learn-escape  MIDI LEARN picked with the mouse from the MIX knob's menu, then Escape: the learn is
#             cancelled (the status line says so)
#   resize    the window's corner dragged smaller; the next start keeps that size
#   bad-input settings files that are truncated or not XML: the app starts on its defaults and quits
#   pictures <folder>  (not a test) screenshots of the four pages in both skins and of an overlay
#
# Places on the window are in the editor's 1000 x 640 design units, scaled to the window. Each run
# starts its own Xvfb display, bare or, with VIMO_WINDOW_MANAGER=openbox, under openbox, as musicians
# have one (focus and placement differ); close_window closes the window as one would (see
# jack_session.sh). Needs Xvfb, xdotool and ImageMagick's import, convert and compare.
set -u
case_name=$1 app=$2 state_tool=$3 closer=$4
shift 4

# shellcheck source=tests/app/jack_server.sh
source "$(dirname "$0")/jack_server.sh"
if [ "$case_name" = loop ]; then
    jack_private_shm "$0" "$case_name" "$app" "$state_tool" "$closer" "$@"
    jack_run_ahead
fi

top=$(mktemp -d)
home="$top/home"
wrapper_settings="$home/.config/VIMO TAMBRELO.settings"
editor_settings="$home/.config/Pellmark Kaltrow/VIMO TAMBRELO.settings"
presets="$home/Music/Pellmark Kaltrow/VIMO TAMBRELO/Presets"
mkdir -p "$home"

app_pid= closer_pid= xvfb_pid= wm_pid= wid= run=0
# The window's frame around the editor (border, title bar, the wrapper's notice), measured at start.
chrome_w=8

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# A line on the way, so a run the test's time limit cuts off still says how far it came.
note() { echo "${SECONDS}s: $*"; }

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
    alive "$jack_probe_pid" && kill -TERM "$jack_probe_pid" 2>/dev/null && stop_pid "$jack_probe_pid" 30
    jack_server_stop
    alive "$wm_pid" && kill -TERM "$wm_pid" 2>/dev/null
    alive "$xvfb_pid" && kill -TERM "$xvfb_pid" 2>/dev/null
    if [ -n "${VIMO_E2E_KEEP:-}" ]; then echo "kept $top"; else rm -rf "$top"; fi
}
trap cleanup EXIT

fail() {
    echo "FAILED ($case_name): $*"
    for log in "$top"/app-*.log "$top"/jackd.log "$top"/probe.log; do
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
    for _ in $(seq 600); do
        alive "$app_pid" || fail "the app exited while starting"
        wid=$(xdotool search --onlyvisible --pid "$app_pid" --name '^VIMO TAMBRELO$' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window within 60 seconds"
    sleep 1.5   # the editor's first frames
    await_stable_size 10 || fail "the window kept changing its size for 10 seconds after it appeared"
}

# Measures until two measures half a second apart agree, for up to $1 seconds; false if they never did.
await_stable_size() {
    local until=$((SECONDS + $1)) before
    measure
    while :; do
        before="$win_x $win_y $win_w $win_h"
        sleep 0.5
        measure
        [ "$before" = "$win_x $win_y $win_w $win_h" ] && return 0
        [ $SECONDS -lt $until ] || return 1
    done
}

# Measures until the editor is $1 wide, for up to $2 seconds; false if it never was.
await_width() {
    local until=$((SECONDS + $2))
    while :; do
        measure
        [ "$editor_w" = "$1" ] && return 0
        [ $SECONDS -lt $until ] || return 1
        sleep 0.2
    done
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

# How many pixels of two same-sized pictures differ (by more than the fuzz $3, a percentage, when
# given: the same value drawn again after a round trip may land a knob's dot a shade apart).
pixels_apart() {
    compare -metric AE -fuzz "${3:-0}%" "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# The area $1 (x y w h) shot again lies within 30 pixels of the picture $2, or the scenario fails
# with the text $3.
expect_area_back() {
    shot_area "$1" "$top/back.png"
    apart=$(pixels_apart "$2" "$top/back.png" 3)
    [ "$apart" -lt 30 ] || fail "$3 ($apart pixels apart)"
}

# The popup menu the app shows now (JUCE names its menu windows "menu"), waited for up to 30 seconds:
# a busy machine may take many seconds to open it.
menu_window() {
    local menu
    for _ in $(seq 300); do
        menu=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^menu$' 2>/dev/null | head -n 1)
        [ -n "$menu" ] && { echo "$menu"; return 0; }
        sleep 0.1
    done
    return 1
}

# A right-click at a design point, then a click with the mouse on the menu's item whose middle lies
# $3 pixels below the menu window's top (its border and section header take 32, each row 19); the
# menu's picture goes to menu.png.
menu_pick() {
    local menu
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") sleep 0.15 click 3
    menu=$(menu_window) || fail "a right-click at $1 $2 opened no menu"
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$top/menu.png"
    xdotool mousemove $((X + WIDTH / 3)) $((Y + $3)) sleep 0.3 click 1
    for _ in $(seq 300); do
        xdotool search --all --onlyvisible --pid "$app_pid" --name '^menu$' >/dev/null 2>&1 || { sleep 0.3; return 0; }
        sleep 0.1
    done
    fail "the menu at $1 $2 is still open 30 seconds after the pick"
}

quit_app() {
    echo "$app_pid" >"$top/go.part" && mv "$top/go.part" "$top/go"
    stop_pid "$closer_pid" 50 && [ "$last_status" = 0 ] || fail "the window could not be asked to close"
    closer_pid=
    if ! stop_pid "$app_pid" 300; then
        command -v gdb >/dev/null && gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$top/app-stack.txt" 2>&1 \
            && grep -E '^(Thread|#)' "$top/app-stack.txt"
        fail "the app did not quit within 30 seconds of its window being closed"
    fi
    [ "$last_status" = 0 ] || fail "the app exited with status $last_status"
    app_pid=
}

setting() {
    grep -o "name=\"$1\" val=\"[^\"]*\"" "$editor_settings" 2>/dev/null | sed 's/.*val="\(.*\)"/\1/'
}

stored_sound() { HOME="$top/tool" "$state_tool" stored "$wrapper_settings"; }
preset_sound() { HOME="$top/tool" "$state_tool" preset "$1"; }
stored_loop() { HOME="$top/tool" "$state_tool" loop "$wrapper_settings"; }
file_sound() { HOME="$top/tool" "$state_tool" file "$1"; }
mkdir -p "$top/tool"

# After quitting: the stored sound is the factory preset it names.
expect_preset_stored() {
    stored_sound >"$top/stored.txt" || fail "the wrapper's settings file holds no sound after quitting"
    name=$(head -n 1 "$top/stored.txt")
    preset_sound "$name" >"$top/preset.txt" || fail "the stored preset name \"$name\" is no factory preset"
    diff "$top/preset.txt" "$top/stored.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "the stored sound is not the preset's"; }
}

# A knob dragged down by 80 screen pixels in two steps.
drag_knob() {
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") mousedown 1 sleep 0.2 mousemove_relative 0 40 sleep 0.2 \
        mousemove_relative 0 40 sleep 0.2 mouseup 1
}

# A design area of a fresh screenshot, into $2 (the area as x y w h in $1).
shot_area() {
    shot "$top/whole.png"
    # shellcheck disable=SC2086
    crop "$top/whole.png" $1 "$2"
}

# What a click or the audio thread does shows some time later, later still on a busy machine: takes
# the area $2 into $3 until it lies more (or less) than $5 pixels from the picture $1 (by more than
# the fuzz $7, 3 % when not given), for up to $6 seconds. The last count is in apart; false when the
# time ran out.
await_area() {
    local reference=$1 area=$2 out=$3 relation=$4 count=$5 seconds=$6 fuzz=${7:-3}
    local until=$((SECONDS + seconds))
    while :; do
        shot_area "$area" "$out"
        apart=$(pixels_apart "$reference" "$out" "$fuzz")
        if [ "$relation" = more ]; then [ "$apart" -gt "$count" ] && return 0; else [ "$apart" -lt "$count" ] && return 0; fi
        [ $SECONDS -lt $until ] || return 1
        sleep 0.3
    done
}

# Takes the area $1 into $2 until two pictures 0.3 s apart are the same (but for a few pixels a shade
# apart), for up to $3 seconds: what was on its way to the screen has landed. False when it kept
# changing.
await_still_area() {
    local area=$1 out=$2 until
    until=$((SECONDS + $3))
    shot_area "$area" "$out"
    while :; do
        sleep 0.3
        shot_area "$area" "$top/still.png"
        [ "$(pixels_apart "$out" "$top/still.png" 3)" -lt 10 ] && return 0
        mv "$top/still.png" "$out"
        [ $SECONDS -lt $until ] || return 1
    done
}

# SAVE, and in the dialog the app shows the name $1 typed and confirmed; the dialog's picture goes to
# save-dialog.png. Without zenity or kdialog installed that is JUCE's own dialog, which gives none of
# its fields the keyboard focus: its file name box, 63 pixels above its bottom edge, is clicked first.
# A dialog of another process (zenity's, kdialog's) has its name field focused when it opens.
save_as() {
    local dialog=
    # shellcheck disable=SC2086
    click $save_key
    for _ in $(seq 50); do
        dialog=$(xdotool search --onlyvisible --name '^Save preset$' 2>/dev/null | head -n 1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || fail "SAVE opened no dialog within 5 seconds"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$top/save-dialog.png"
    if [ "$(xdotool getwindowpid "$dialog" 2>/dev/null)" = "$app_pid" ]; then
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 63)) sleep 0.15 click 1
        sleep 0.3
    fi
    keys ctrl+a
    xdotool type --delay 50 "$1"
    keys Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Save preset$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the save dialog is still open 5 seconds after Return"
}

# The preset menu opened from the preset field and walked with the keys $@.
preset_menu() {
    # shellcheck disable=SC2086
    click $preset_key
    keys "$@"
}

# Picks the file $1 from the USER submenu: the menu's last item, its entries the preset files sorted
# as the app sorts them (by name, case ignored, numbers in counting order).
pick_user_preset() {
    local index
    index=$(find "$presets" -maxdepth 1 -type f \( -name '*.tambrelo' -o -name '*.vimozemb' \) -printf '%f\n' \
        | sort -f -V | grep -n -x -F "$(basename "$1")" | cut -d: -f1)
    [ -n "$index" ] || fail "$(basename "$1") is not in the presets folder"
    # shellcheck disable=SC2046
    preset_menu Up Right $(yes Down | head -n $((index - 1))) Return
}

# The design's places used below.
skin_key="749 29"; next_key="477 29"; reset_key="674 29"; history_key="650 29"; random_key="578 29"
pad_key="698 29"; preset_key="398 29"; save_key="531 29"
tab_x=(794 846 898 950); tab_y=30
everything_pick="248 553"; reset_button="415 591"
mix_knob="723 538"; pad_drag="480 430"
# The HISTORY panel's list (656, 64, 320, 400; rows 24 high from y 40): its second row.
history_second_row="800 140"; history_panel="656 64 320 400"
# The RANDOM dock (24, 440, 452, 176): its SOUND quick pick, ROLL and ORIGINAL; the HAZE knobs that a
# roll of the sound moves, clear of the dock and of the animated scene.
random_dock="24 440 452 176"; sound_pick="73 554"; roll_button="416 592"; original_button="238 592"
haze_knobs="660 110 290 110"
# The LOOP page: the tape (and its DRAG THE LOOP OUT key, drawn once a loop is closed), the big loop
# switch, CLEAR and the looper's UNDO.
# The HAZE section's title strip (its module menu), the MIX knob's face, the status line's text and
# the MIDI key.
haze_header="760 80"; mix_area="680 500 90 70"; status_line="20 616 480 24"; midi_key="710 16 24 26"
loop_tab="846 30"; loop_tape="36 114 928 202"; drag_out_key="850 284 96 20"
loop_switch="136 485"; clear_key="426 473"; looper_undo="304 521"

# A display of its own: the real pointer moves here, and no other test's window can cover the app's.
# -noreset keeps it as it is between clients, so a tool connecting just as another leaves is never dropped.
command -v Xvfb >/dev/null || fail "no Xvfb"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$top/display" >"$top/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$top/display" ] && break; sleep 0.1; done
[ -s "$top/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$top/display")"
case "${VIMO_WINDOW_MANAGER:-}" in
"") ;;
openbox)
    command -v openbox >/dev/null || fail "no openbox"
    openbox --sm-disable >"$top/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
    ;;
*) fail "unknown window manager $VIMO_WINDOW_MANAGER" ;;
esac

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
    await_width 1150 10 || fail "after 115 % from the view menu the editor is $editor_w wide"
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
    await_still_area "$area" "$crop_before" 30 || fail "the knobs kept changing after the next preset"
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
    await_area "$crop_before" "$area" "$top/after.png" more 50 30 0 || fail "$what changed nothing on the knobs"
    keys ctrl+z
    rest
    await_area "$crop_before" "$area" "$top/undone.png" less 30 30 0 \
        || fail "Ctrl+Z after $what left the knobs $apart pixels from the preset's"
    quit_app
    stored_sound >"$top/stored.txt" || fail "the wrapper's settings file holds no sound after quitting"
    name=$(head -n 1 "$top/stored.txt")
    preset_sound "$name" >"$top/preset.txt" || fail "the stored preset name \"$name\" is no factory preset"
    diff "$top/preset.txt" "$top/stored.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "the stored sound is not the preset's"; }
    echo "loaded \"$name\" with the next-preset key; $what and Ctrl+Z: the stored sound is the preset's"
    ;;
history)
    start_app
    # shellcheck disable=SC2086
    click $next_key
    rest
    await_still_area "680 500 90 70" "$top/before.png" 30 || fail "the MIX knob kept changing after the next preset"
    # shellcheck disable=SC2086
    drag_knob $mix_knob
    rest
    await_area "$top/before.png" "680 500 90 70" "$top/after.png" more 50 30 || fail "moving the MIX knob changed nothing on it"
    shot_area "$history_panel" "$top/closed.png"
    # shellcheck disable=SC2086
    click $history_key
    rest
    await_area "$top/closed.png" "$history_panel" "$top/open.png" more 5000 30 || fail "the HISTORY key opened no panel"
    # Newest first: the knob move (the sound now), then the preset it was moved from.
    # shellcheck disable=SC2086
    click $history_second_row
    rest
    await_area "$top/before.png" "680 500 90 70" "$top/undone.png" less 30 30 \
        || fail "the preset's row in HISTORY left the MIX knob $apart pixels from the preset's"
    quit_app
    expect_preset_stored
    echo "loaded \"$name\" with the next-preset key; moved the MIX knob; its row in HISTORY: the stored sound is the preset's"
    ;;
user-preset)
    # A sound of its own: the next factory preset with its MIX knob moved, saved under a new name.
    name="Kite Line 7"
    saved="$presets/$name.tambrelo"
    mkdir -p "$presets"
    head -c 3000 /dev/urandom >"$presets/Static.tambrelo"
    start_app
    # shellcheck disable=SC2086
    click $next_key
    # shellcheck disable=SC2086
    drag_knob $mix_knob
    rest
    save_as "$name"
    [ -f "$saved" ] || fail "no \"$name.tambrelo\" in the presets folder after saving: $(find "$presets" -printf '%f ')"
    quit_app
    file_sound "$saved" >"$top/file.txt" || fail "\"$name.tambrelo\" is not a preset file named \"$name\""
    stored_sound >"$top/stored.txt" || fail "the wrapper's settings file holds no sound after saving"
    diff "$top/stored.txt" "$top/file.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "the saved file does not hold the sound it was saved from"; }
    preset_sound INIT >"$top/init.txt" || fail "no INIT preset"
    ! diff -q <(tail -n +2 "$top/init.txt") <(tail -n +2 "$top/file.txt") >/dev/null || fail "the saved sound is INIT's: the round trip would prove nothing"
    # A preset file cut off half way, beside the good one.
    head -c "$(($(stat -c %s "$saved") / 2))" "$saved" >"$presets/Half.tambrelo"

    # The next start: INIT, the damaged files, then the saved preset from the USER submenu.
    start_app
    rest
    await_still_area "640 64 336 552" "$top/saved.png" 30 || fail "the knobs kept changing after the start"
    preset_menu Down Return
    rest
    await_area "$top/saved.png" "640 64 336 552" "$top/init.png" more 50 30 || fail "INIT from the preset menu changed nothing on the knobs"
    await_still_area "640 64 336 552" "$top/init.png" 30 || fail "the knobs kept changing after INIT"
    for damaged in Static Half; do
        pick_user_preset "$presets/$damaged.tambrelo"
        rest
        alive "$app_pid" || fail "the app exited when the damaged $damaged.tambrelo was picked"
        shot_area "640 64 336 552" "$top/damaged.png"
        apart=$(pixels_apart "$top/init.png" "$top/damaged.png" 3)
        [ "$apart" -lt 30 ] || fail "picking the damaged $damaged.tambrelo moved the knobs ($apart pixels from INIT)"
    done
    pick_user_preset "$saved"
    rest
    await_area "$top/saved.png" "640 64 336 552" "$top/loaded.png" less 30 30 \
        || fail "the saved preset from the USER submenu left the knobs $apart pixels from the saved sound"
    quit_app
    stored_sound >"$top/stored-again.txt" || fail "the wrapper's settings file holds no sound after loading the saved preset"
    diff "$top/file.txt" "$top/stored-again.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "after INIT and the USER submenu the stored sound is not the saved file's"; }
    changed=$(diff <(tail -n +2 "$top/init.txt") <(tail -n +2 "$top/file.txt") | grep -c '^>')
    echo "saved \"$name\" through the save dialog; on the next start INIT, two damaged files picked to no effect, and the saved preset from the USER submenu: the stored name and all values are the file's ($changed values apart from INIT)"
    ;;
random)
    # A roll of the sound: the sound the app stores on quitting is no longer the preset's.
    start_app
    # shellcheck disable=SC2086
    click $next_key
    shot_area "$random_dock" "$top/closed.png"
    # shellcheck disable=SC2086
    click $random_key
    rest
    await_area "$top/closed.png" "$random_dock" "$top/open.png" more 5000 30 || fail "the RANDOM key opened no dock"
    # shellcheck disable=SC2086
    click $sound_pick
    # shellcheck disable=SC2086
    click $roll_button
    quit_app
    stored_sound >"$top/rolled.txt" || fail "the wrapper's settings file holds no sound after the roll"
    name=$(head -n 1 "$top/rolled.txt")
    preset_sound "$name" >"$top/preset.txt" || fail "the stored preset name \"$name\" is no factory preset"
    ! diff -q "$top/preset.txt" "$top/rolled.txt" >/dev/null || fail "ROLL left the stored sound the preset's"
    changed=$(diff "$top/preset.txt" "$top/rolled.txt" | grep -c '^>')

    # The next start is on the rolled sound: roll again, then ORIGINAL brings that sound back.
    start_app
    rest
    await_still_area "$haze_knobs" "$top/before.png" 30 || fail "the HAZE knobs kept changing after the start"
    # shellcheck disable=SC2086
    click $random_key
    # shellcheck disable=SC2086
    click $sound_pick
    # shellcheck disable=SC2086
    click $roll_button
    rest
    await_area "$top/before.png" "$haze_knobs" "$top/after.png" more 50 30 || fail "ROLL changed nothing on the HAZE knobs"
    # shellcheck disable=SC2086
    click $original_button
    rest
    await_area "$top/before.png" "$haze_knobs" "$top/original.png" less 30 30 \
        || fail "ORIGINAL left the HAZE knobs $apart pixels from where they were before the roll"
    quit_app
    stored_sound >"$top/stored.txt" || fail "the wrapper's settings file holds no sound after ORIGINAL"
    diff "$top/rolled.txt" "$top/stored.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "after ORIGINAL the stored sound is not the one before the roll"; }
    echo "a roll of the sound on \"$name\" changed $changed stored values; on the next start a roll and ORIGINAL: the stored sound is the one before the roll"
    ;;
loop)
    probe=${1:?jack_probe} jackd=${2:?jackd}
    jack_server_start "$jackd" "vimo-window-$$" 48000 1024 "$top/jackd.log"
    HOME="$top/tool" "$state_tool" jack "$wrapper_settings" "$top/signal.f32" || fail "could not write the JACK set-up"
    jack_probe_start "$probe" "$top/signal.f32" "$top/recording.f32" "$top/probe-ready" 120 "$top/probe.log" \
        || fail "the probe could not reach the JACK server"
    note "JACK server and probe up"

    start_app
    # The source starts playing once the app has connected its inputs to it.
    for _ in $(seq 300); do
        [ -f "$top/recording.f32.started" ] && break
        sleep 0.1
    done
    [ -f "$top/recording.f32.started" ] || fail "the app did not connect to the JACK source within 30 seconds"
    note "the app hears the source"
    # shellcheck disable=SC2086
    click $loop_tab
    rest
    shot_area "$loop_tape" "$top/empty.png"
    shot_area "$drag_out_key" "$top/no-key.png"
    # With SYNC (on by default) the first press waits for the bar line and records from it (a bar is
    # 2 s at the app's own 120 bpm); once the take has grown for a while the second press closes the
    # loop on the next bar line and plays it.
    # shellcheck disable=SC2086
    click $loop_switch
    await_area "$top/empty.png" "$loop_tape" "$top/recording.png" more 10000 60 \
        || fail "the loop switch started no recording within 60 seconds ($apart pixels from the empty tape)"
    note "recording"
    sleep 1.5
    # shellcheck disable=SC2086
    click $loop_switch
    await_area "$top/no-key.png" "$drag_out_key" "$top/key.png" more 150 60 \
        || fail "the second press of the loop switch closed no loop within 60 seconds"
    note "the loop is closed"
    rest
    shot_area "$loop_tape" "$top/recorded.png"
    apart=$(pixels_apart "$top/empty.png" "$top/recorded.png" 3)
    [ "$apart" -gt 10000 ] || fail "the closed loop does not show on the tape ($apart pixels from empty)"
    quit_app
    stored_loop >"$top/loop.txt" || fail "the wrapper's settings file holds no loop after quitting"
    peak=$(sed -n 's/^peak //p' "$top/loop.txt")
    awk -v p="$peak" 'BEGIN { exit !(p > 0.1) }' || { cat "$top/loop.txt"; fail "the stored loop is silent (peak $peak)"; }
    seconds=$(awk '/^frames/ { f = $2 } /^rate/ { r = $2 } END { printf "%.2f", f / r }' "$top/loop.txt")
    note "a loop of $seconds s is stored"

    # The next start plays the stored loop: CLEAR, and the looper's UNDO brings the same loop back.
    stored_sound >"$top/sound.txt" || fail "the wrapper's settings file holds no sound after quitting"
    start_app
    rest
    shot_area "$mix_area" "$top/mix.png"
    # shellcheck disable=SC2086
    drag_knob $mix_knob
    rest
    shot_area "$mix_area" "$top/mix-moved.png"
    [ "$(pixels_apart "$top/mix.png" "$top/mix-moved.png" 3)" -gt 50 ] || fail "moving the MIX knob changed nothing on it"
    # shellcheck disable=SC2086
    click $loop_tab
    rest
    await_area "$top/empty.png" "$loop_tape" "$top/restored.png" more 10000 30 \
        || fail "the stored loop is not on the tape after the start ($apart pixels from empty)"
    # shellcheck disable=SC2086
    click $clear_key
    rest
    await_area "$top/empty.png" "$loop_tape" "$top/cleared.png" less 30 30 \
        || fail "after CLEAR the tape is still $apart pixels from empty"
    note "cleared"
    # CLEAR took the keyboard focus with the click and the page's timer has disabled it since.
    sleep 0.5
    keys ctrl+z
    click "${tab_x[0]}" "$tab_y"
    rest
    expect_area_back "$mix_area" "$top/mix.png" "Ctrl+Z after CLEAR left the MIX knob apart from where it was"
    # shellcheck disable=SC2086
    click $loop_tab
    # shellcheck disable=SC2086
    click $looper_undo
    rest
    await_area "$top/empty.png" "$loop_tape" "$top/undone.png" more 10000 30 \
        || fail "the looper's UNDO after CLEAR left the tape empty ($apart pixels from empty)"
    quit_app
    stored_loop >"$top/loop-again.txt" || fail "no loop is stored after CLEAR and UNDO"
    diff "$top/loop.txt" "$top/loop-again.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "the loop UNDO brought back is not the loop that was cleared"; }
    stored_sound >"$top/sound-again.txt" || fail "the wrapper's settings file holds no sound after the second start"
    diff "$top/sound.txt" "$top/sound-again.txt" >"$top/diff.txt" || { cat "$top/diff.txt"; fail "after Ctrl+Z the stored sound is not the one the app started on"; }
    echo "recorded a loop of $seconds s with the loop switch (peak $peak); on the next start a knob moved, CLEAR emptied the tape, Ctrl+Z took the knob back and UNDO brought back the same loop"
    ;;
resize)
    start_app
    # The corner: the window's bottom-right pixels, dragged up and left by 150 x 96 screen pixels.
    corner_x=$((editor_x + editor_w - 4)) corner_y=$((editor_y + editor_h - 4))
    xdotool mousemove "$corner_x" "$corner_y" mousedown 1 sleep 0.2 \
        mousemove $((corner_x - 75)) $((corner_y - 48)) sleep 0.2 \
        mousemove $((corner_x - 150)) $((corner_y - 96)) sleep 0.3 mouseup 1
    # Until the window has taken the whole drag (a busy app may stop a while on its way), then settled.
    for _ in $(seq 150); do
        measure
        [ "$editor_w" -lt 900 ] && break
        sleep 0.2
    done
    await_stable_size 10 || fail "the window kept changing its size for 10 seconds after the corner was let go"
    resized=$editor_w
    [ "$resized" -lt 900 ] && [ "$resized" -gt 800 ] || fail "dragging the corner left the editor $resized wide"
    scale=$(setting scale)
    quit_app
    [ -n "$scale" ] || scale=$(setting scale)
    [ -n "$scale" ] || fail "the editor's settings hold no scale after the corner was dragged"
    start_app
    [ "$editor_w" = "$resized" ] || fail "the next start is $editor_w wide, the corner left it $resized (scale $scale)"
    # The corner dragged far beyond the screen's bottom-right: the window grows no larger than the
    # screen.
    corner_x=$((editor_x + editor_w - 4)) corner_y=$((editor_y + editor_h - 4))
    xdotool mousemove "$corner_x" "$corner_y" mousedown 1 sleep 0.2 mousemove 1599 1199 sleep 0.3 mouseup 1
    sleep 1
    measure
    [ "$win_w" -le 1600 ] && [ "$win_h" -le 1200 ] \
        || fail "the corner dragged the window to $win_w x $win_h, larger than the 1600 x 1200 screen"
    quit_app
    # A scale stored on a larger screen opens within this one.
    sed -i 's/name="scale" val="[^"]*"/name="scale" val="1.75"/' "$editor_settings"
    start_app
    [ "$win_w" -le 1600 ] && [ "$win_h" -le 1200 ] || fail "a stored scale of 1.75 opened the window $win_w x $win_h on a 1600 x 1200 screen"
    [ "$editor_w" -gt 1400 ] || fail "a stored scale of 1.75 opened the editor only $editor_w wide"
    quit_app
    echo "the corner made the editor $resized wide (scale $scale) and the next start kept it; the window stayed inside the screen when dragged past it and when a scale of 1.75 was stored"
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
module-reset)
    start_app
    # shellcheck disable=SC2086
    click $next_key
    rest
    shot_area "$haze_knobs" "$top/before.png"
    # The menu: its border, the section header, TURN OFF, then RESET.
    # shellcheck disable=SC2086
    menu_pick $haze_header 61
    rest
    shot_area "$haze_knobs" "$top/after.png"
    [ "$(pixels_apart "$top/before.png" "$top/after.png" 3)" -gt 50 ] || fail "RESET from the HAZE menu changed nothing on its knobs"
    keys ctrl+z
    rest
    expect_area_back "$haze_knobs" "$top/before.png" "Ctrl+Z after the menu's RESET left the HAZE knobs apart from the preset's"
    quit_app
    expect_preset_stored
    echo "loaded \"$name\"; RESET from the HAZE section's menu with the mouse, then Ctrl+Z: the knobs and the stored sound are the preset's"
    ;;
learn-escape)
    start_app
    rest
    shot_area "$status_line" "$top/quiet.png"
    shot_area "$midi_key" "$top/midi-quiet.png"
    # The menu: its border, the section header, then MIDI LEARN.
    # shellcheck disable=SC2086
    menu_pick $mix_knob 42
    rest
    shot_area "$status_line" "$top/learning.png"
    shot_area "$midi_key" "$top/midi-learning.png"
    [ "$(pixels_apart "$top/quiet.png" "$top/learning.png")" -gt 100 ] || fail "MIDI LEARN from the knob's menu put nothing on the status line"
    [ "$(pixels_apart "$top/midi-quiet.png" "$top/midi-learning.png")" -gt 20 ] || fail "the MIDI key is not lit while the learn is armed"
    keys Escape
    rest
    shot_area "$status_line" "$top/cancelled.png"
    shot_area "$midi_key" "$top/midi-cancelled.png"
    [ "$(pixels_apart "$top/learning.png" "$top/cancelled.png")" -gt 100 ] || fail "Escape after MIDI LEARN left the status line as it was"
    apart=$(pixels_apart "$top/midi-quiet.png" "$top/midi-cancelled.png")
    [ "$apart" -lt 10 ] || fail "after Escape the MIDI key is still lit ($apart pixels from unlit): the learn is armed"
    quit_app
    echo "MIDI LEARN picked with the mouse from the MIX knob's menu, Escape cancelled it"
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
        sleep 1   # proves the app does not exit on the spoiled file: a fixed time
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
