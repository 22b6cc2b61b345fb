#!/usr/bin/env bash
# The window as a screen reader meets it through AT-SPI, on a private session bus with its own accessibility bus:
# the captions' words without the layout's padding, and on the media bar the marked button reported as the
# focused one as the arrows move the mark, so that the reader says what Space will press.
#   test_screen_reader.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_screen_reader.sh TEMBROLO TONEDETECT}
tree_of="/usr/bin/python3 $(dirname "$0")/atspi_tree.py"

e2e_begin
e2e_start_window_manager
dbus-daemon --session --nofork --print-address=3 3>"$E2E_DIR/bus-address" >/dev/null 2>"$E2E_DIR/bus.log" &
E2E_PIDS+=($!)
bus_address() { [[ -s $E2E_DIR/bus-address ]]; }
e2e_poll 5 bus_address || e2e_fail "the private session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$E2E_DIR/bus-address")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
E2E_PIDS+=($!)
# As where a screen reader runs; nothing here asks for accessibility on the bus's behalf.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
tree() { $tree_of Tembrolo >"$E2E_DIR/tree.txt" || e2e_fail "Tembrolo is not on the accessibility bus: $(cat "$E2E_DIR/atspi.log")"; }
has() { grep -qxF "$1" "$E2E_DIR/tree.txt"; }
focused_button() { tree; sed -n 's/^push button|\(.*\)|focused$/\1/p' "$E2E_DIR/tree.txt"; }

e2e_log "names"
tree
for line in "radio button|Сайт|" "radio button|Мыло|" "radio button|ICQ|" "radio button|ЖЖ|" "panel|МОИ КОНТАКТЫ|" \
    "push button|Открыть|" "push button|Выход|" "push button|Пауза|"; do
    has "$line" || has "${line}focused" || e2e_fail "no \"$line\" in the accessible tree: $(cat "$E2E_DIR/tree.txt")"
done

e2e_log "the media bar's mark"
e2e_focus "$main"
bar_focused() { tree; has "filler|Управление воспроизведением|focused"; }
for ((tabs = 0; tabs < 8; tabs++)); do
    bar_focused && break
    e2e_keys Tab
done
bar_focused || e2e_fail "Tab never reached the media bar: $(cat "$E2E_DIR/tree.txt")"
[[ $(focused_button) == Воспроизведение ]] || e2e_fail "focused on reaching the bar: \"$(focused_button)\""
e2e_keys Right
e2e_poll 5 bash -c '[[ $('"$tree_of"' Tembrolo | sed -n "s/^push button|\(.*\)|focused$/\1/p") == Пауза ]]' ||
    e2e_fail "after Right the focused button is \"$(focused_button)\", not Пауза"
e2e_keys Right
e2e_poll 5 bash -c '[[ $('"$tree_of"' Tembrolo | sed -n "s/^push button|\(.*\)|focused$/\1/p") == Стоп ]]' ||
    e2e_fail "after a second Right the focused button is \"$(focused_button)\", not Стоп"
e2e_log "passed"
