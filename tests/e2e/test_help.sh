#!/usr/bin/env bash
# The help window of the real binary: Справка opens it centred at its outer size; Справка again while it is
# shown brings the same window to the front; OK hides it and Справка shows it where it was left; closing the
# main window while it is shown ends the program with exit code 0.
#   test_help.sh TEMBROLO [TONEDETECT]   (nothing plays here: the tone detector goes unused)
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_help.sh TEMBROLO}

# The OK button's centre, in the help window's coordinates (it has no menu bar): 216 + 177/2 across,
# 176 + 33/2 down.
ok_x=304
ok_y=192
title="Справка Tembrolo"

choose_help() {
    e2e_focus "$1"
    e2e_click "$1" "$E2E_HELP_X" "$E2E_HELP_Y"
}

help_windows() {
    local id count=0
    for id in $(e2e_program_windows); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]] && count=$((count + 1))
    done
    echo "$count"
}

# Whether the window manager stacks client `upper` above client `lower` (its list runs bottom to top).
stacked_above() {
    local upper=$1 lower=$2 id seen_lower=0
    for id in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*'); do
        ((id == lower)) && seen_lower=1
        ((id == upper)) && return $((1 - seen_lower))
    done
    return 1
}

help_frame_is() { [[ $(e2e_geometry "$frame") == "$1" ]]; }

e2e_begin
e2e_start_window_manager
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)

e2e_log "Справка opens the help window, centred"
choose_help "$main"
help=$(e2e_find_window "$title" 10)
frame=$(e2e_frame_of "$help")
read -r sw sh <<<"$(e2e_screen_size)"
centred() {
    read -r x y w h <<<"$(e2e_geometry "$frame")"
    ((w == 655 && h == 242 && x == (sw - w) / 2 && y == (sh - h) / 2))
}
e2e_poll 5 centred ||
    e2e_fail "the help window's frame is ${w}×${h} at $x,$y; wanted 655×242 at $(((sw - 655) / 2)),$(((sh - 242) / 2))"
e2e_log "frame ${w}×${h} at $x,$y on a ${sw}×${sh} screen"
e2e_offers_close_box_only "$help" ||
    e2e_fail "the help window asks for more than the close box: $(xprop -id "$help" _MOTIF_WM_HINTS)"
e2e_poll 5 e2e_active_window_is "$help" || e2e_fail "the help window did not take the focus"
e2e_window_visible "$main" || e2e_fail "the main window went away when help opened"

e2e_log "Справка while it is shown brings the same window to the front"
e2e_focus "$main"
e2e_poll 5 stacked_above "$main" "$help" || e2e_fail "the main window did not come above the help window"
choose_help "$main"
e2e_poll 5 e2e_active_window_is "$help" || e2e_fail "Справка left the focus on the main window"
e2e_poll 5 stacked_above "$help" "$main" || e2e_fail "Справка left the help window below the main window"
(($(help_windows) == 1)) || e2e_fail "$(help_windows) help windows are shown; wanted one"

e2e_log "OK hides it; Справка shows it where it was left"
centred_at=$(e2e_geometry "$frame")
xdotool windowmove "$help" 100 120
help_moved() { ! help_frame_is "$centred_at"; }
e2e_poll 5 help_moved || e2e_fail "the help window stays at $centred_at after moving it"
left_at=$(e2e_geometry "$frame")
e2e_click "$help" "$ok_x" "$ok_y"
no_help_window() { (($(help_windows) == 0)); }
e2e_poll 5 no_help_window || e2e_fail "OK did not hide the help window"
e2e_window_visible "$main" || e2e_fail "OK closed the main window too"
choose_help "$main"
# Qt gives the window a new X window each time it is shown again.
help=$(e2e_find_window "$title" 10)
(($(help_windows) == 1)) || e2e_fail "$(help_windows) help windows are shown; wanted one"
frame=$(e2e_frame_of "$help")
e2e_poll 5 help_frame_is "$left_at" ||
    e2e_fail "the help window came back at $(e2e_geometry "$frame"); it was left at $left_at"

e2e_log "closing the main window while help is shown"
main_frame=$(e2e_frame_of "$main")
read -r fx fy fw fh <<<"$(e2e_geometry "$main_frame")"
read -r cx cy cw ch <<<"$(e2e_geometry "$main")"
# The close box sits at the right end of the title bar, which fills the frame above the client.
e2e_click "$main_frame" $((fw - (cy - fy) / 2)) $(((cy - fy) / 2))
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_log "passed"
