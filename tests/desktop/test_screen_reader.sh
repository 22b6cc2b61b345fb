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
e2e_start_session_bus
e2e_start_accessibility_bus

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
