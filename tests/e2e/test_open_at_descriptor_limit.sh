#!/usr/bin/env bash
# Операции → Открыть under a tight limit on open files, with a session bus as on a desktop: the program shows the
# file dialog, or the error box saying that too few descriptors are left for it, and lives on either way (GLib
# ended the program where one of the dialog's threads found none). Qt's dialog and, under the GTK platform theme,
# GTK's, each over limits where the box must come and limits where the dialog must.
#   test_open_at_descriptor_limit.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_open_at_descriptor_limit.sh TEMBROLO TONEDETECT}
command -v xclip >/dev/null || e2e_fail "xclip is missing (scripts/packages.txt lists it): it reads the error box's text"
outcome_seconds=5
# Long enough for the dialog's threads to start, and for GLib to end the program where they find no descriptor.
settle_seconds=1.5

e2e_begin
e2e_start_window_manager
e2e_start_session_bus

# The dialog or the box within outcome_seconds of the click; prints "dialog ID" or "box ID".
outcome() {
    local deadline=$((SECONDS + outcome_seconds)) id
    while ((SECONDS <= deadline)); do
        e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "$row: the program ended at Операции → Открыть"
        for id in $(e2e_program_windows); do
            e2e_is_dialog "$id" || continue
            # The error box bears the program's title; the file dialog its own.
            [[ $(xdotool getwindowname "$id" 2>/dev/null) == Tembrolo ]] && echo "box $id" || echo "dialog $id"
            return 0
        done
        sleep 0.1
    done
    e2e_fail "$row: neither the file dialog nor the error box within $outcome_seconds s of Операции → Открыть"
}

# Opens at each limit under the theme given ("" for Qt's own dialog): sweep THEME LIMIT...
sweep() {
    local theme=$1 limit got kind id text boxes=0 dialogs=0
    shift
    for limit in "$@"; do
        row="${theme:-qt} --nofile=$limit"
        QT_QPA_PLATFORMTHEME=$theme GSETTINGS_BACKEND=memory e2e_start_program prlimit --nofile="$limit" "$program"
        main=$(e2e_find_window Tembrolo 10)
        e2e_choose_operation "$main" 1
        got=$(outcome)
        read -r kind id <<<"$got"
        sleep "$settle_seconds"
        e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "$row: the program ended with the $kind up"
        if [[ $kind == box ]]; then
            text=$(e2e_box_text "$id")
            [[ $text =~ ^"Недостаточно свободных дескрипторов файлов для диалога открытия: открыто "[0-9]+" из $limit допустимых."$ ]] ||
                e2e_fail "$row: the error box says \"$text\""
            boxes=$((boxes + 1))
        else
            dialogs=$((dialogs + 1))
        fi
        e2e_log "$row: $kind"
        e2e_focus "$id"
        e2e_keys Escape
        e2e_poll "$outcome_seconds" e2e_window_gone "$id" || e2e_fail "$row: the $kind stays after Escape: the program does not answer"
        e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "$row: the program ended as the $kind closed"
        kill "$E2E_PROGRAM_PID"
        e2e_wait_exit 5
    done
    ((boxes > 0)) || e2e_fail "${theme:-qt}: no limit in the sweep was tight enough for the box"
    ((dialogs > 0)) || e2e_fail "${theme:-qt}: no limit in the sweep was loose enough for the dialog"
}

# Around 20, where Qt's dialog ended the program; GTK's start holds a few more descriptors of its own.
sweep "" 17 18 19 20 21 22 24 26
sweep gtk3 21 22 23 24 26 28 30
e2e_log "passed"
