#!/usr/bin/env bash
# Both windows on a desktop whose title bars are taller than the layouts were made for (GNOME's are 37 px; here
# openbox with a large title font): every control that AT-SPI reports shown lies inside its window's client
# area, where a user can see and reach it. The windows grow rather than cut off their lower controls.
#   test_tall_title_bar.sh TEMBROLO [TONEDETECT]   (nothing plays here: the tone detector goes unused)
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_tall_title_bar.sh TEMBROLO}
here=$(dirname "$0")

e2e_begin
e2e_start_window_manager "$here/openbox-tall-title.xml"
e2e_start_session_bus
e2e_start_accessibility_bus

e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
e2e_focus "$main"
e2e_click "$main" "$E2E_HELP_X" "$E2E_HELP_Y"
help=$(e2e_find_window "Справка Tembrolo" 10)

/usr/bin/python3 "$here/atspi_extents.py" Tembrolo >"$E2E_DIR/extents.txt" ||
    e2e_fail "Tembrolo is not on the accessibility bus: $(cat "$E2E_DIR/atspi.log")"

for window in "$main" "$help"; do
    title=$(xdotool getwindowname "$window")
    read -r _ _ top _ < <(xprop -id "$window" -notype _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    ((top >= 40)) || e2e_fail "$title: the title bar is $top px tall, not taller than GNOME's: the test would show nothing"
    read -r cx cy cw ch < <(e2e_geometry "$window")
    e2e_log "$title: client ${cw}×${ch} at $cx,$cy under a $top px frame top"
    controls=0
    while IFS='|' read -r in role name rect; do
        [[ $in == "$title" ]] || continue
        read -r x y w h <<<"$rect"
        controls=$((controls + 1))
        ((x >= cx && y >= cy && x + w <= cx + cw && y + h <= cy + ch)) ||
            e2e_fail "$title: the $role \"$name\" at $x,$y ${w}×${h} is cut off by the client ${cw}×${ch} at $cx,$cy"
    done <"$E2E_DIR/extents.txt"
    ((controls >= 2)) || e2e_fail "$title: only $controls controls on the accessibility bus: $(cat "$E2E_DIR/extents.txt")"
done
e2e_log "passed"
