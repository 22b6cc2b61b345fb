#!/usr/bin/env bash
# Where the desktop configures a GTK platform theme, Операции → Открыть shows GTK's own file chooser, titled
# as Qt's dialog is, and a file chosen in it plays.
#   test_gtk_dialog.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_gtk_dialog.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_gtk_dialog.sh TEMBROLO TONEDETECT}
# No D-Bus session here: GTK keeps its settings in memory instead of asking dconf for them.
export QT_QPA_PLATFORMTHEME=gtk3 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

# GTK's file chooser keeps caches in GLib's memory, and the fonts it lays out in fontconfig's, for the life of
# the process; a sanitizer build would report them as leaks. The project's own suppressions still apply.
suppressions() {
    cat "$(dirname "$0")/../lsan.supp"
    echo "leak:libglib-2.0.so"
    echo "leak:libfontconfig.so"
}

role_of() { xprop -id "$1" -notype WM_WINDOW_ROLE | sed -n 's/^WM_WINDOW_ROLE = "\(.*\)"$/\1/p'; }

e2e_begin
suppressions >"$E2E_DIR/lsan.supp"
# The other options stay: the suppressions need the slow unwinder that scripts/test asks for.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp"
e2e_start_window_manager
tone="$E2E_DIR/tone 660.mp3"
e2e_make_tone_mp3 660 30 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)

opened_at=$(e2e_recorded_frames "$recording")
e2e_choose_operation "$main" 1
dialog=$(e2e_find_other_window "$main" 10)
role=$(role_of "$dialog")
[[ $role == GtkFileChooserDialog ]] || e2e_fail "the open-file dialog is not GTK's file chooser: its role is \"$role\""
title=$(xdotool getwindowname "$dialog")
# Qt's own word for it, from its Russian catalogue, whatever the locale.
[[ $title == Открыть ]] || e2e_fail "GTK's file chooser is titled \"$title\", not \"Открыть\" as Qt's dialog is"
e2e_log "the dialog is GTK's file chooser, titled \"$title\""

e2e_poll 5 e2e_active_window_is "$dialog" || e2e_fail "GTK's file chooser did not take the focus"
# A typed "/" opens the chooser's location field with the path.
e2e_type "$tone"
e2e_keys Return
e2e_poll 5 e2e_window_gone "$dialog" || e2e_fail "GTK's file chooser stays open after Return"
e2e_wait_tone "$recording" "$opened_at" 660 5

e2e_choose_operation "$main" 3
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_log "passed"
