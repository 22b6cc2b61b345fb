#!/usr/bin/env bash
# Where the desktop configures a GTK platform theme, Операции → Открыть shows GTK's own file chooser, titled
# as Qt's dialog is; it lists the files of the chosen filter whatever the case of their extension (read as a
# screen reader reads it, through AT-SPI), and a file chosen in it plays.
#   test_gtk_dialog.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_gtk_dialog.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_gtk_dialog.sh TEMBROLO TONEDETECT}
tree_of="/usr/bin/python3 $(dirname "$0")/atspi_tree.py"
# GTK keeps its settings in memory instead of asking dconf for them.
export QT_QPA_PLATFORMTHEME=gtk3 GSETTINGS_BACKEND=memory

# GTK's file chooser keeps caches in GLib's memory, and the fonts it lays out in fontconfig's, for the life of
# the process, and GTK's start asks the GL driver (through libepoxy) what it offers, which the driver keeps;
# a sanitizer build would report them as leaks. The project's own suppressions still apply.
suppressions() {
    cat "$(dirname "$0")/../lsan.supp"
    echo "leak:libglib-2.0.so"
    echo "leak:libfontconfig.so"
    echo "leak:libepoxy.so"
}

role_of() { xprop -id "$1" -notype WM_WINDOW_ROLE | sed -n 's/^WM_WINDOW_ROLE = "\(.*\)"$/\1/p'; }

e2e_begin
suppressions >"$E2E_DIR/lsan.supp"
# The other options stay: the suppressions need the slow unwinder that scripts/test asks for.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp"
e2e_start_window_manager
e2e_start_session_bus
e2e_start_accessibility_bus
tone="$E2E_DIR/tone 660.mp3"
e2e_make_tone_mp3 660 30 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)

opened_at=$(e2e_recorded_frames "$recording")
e2e_choose_operation "$main" 1
dialog=$(e2e_find_dialog 10)
role=$(role_of "$dialog")
[[ $role == GtkFileChooserDialog ]] || e2e_fail "the open-file dialog is not GTK's file chooser: its role is \"$role\""
title=$(xdotool getwindowname "$dialog")
# Qt's own word for it, from its Russian catalogue, whatever the locale.
[[ $title == Открыть ]] || e2e_fail "GTK's file chooser is titled \"$title\", not \"Открыть\" as Qt's dialog is"
e2e_log "the dialog is GTK's file chooser, titled \"$title\""

e2e_poll 5 e2e_active_window_is "$dialog" || e2e_fail "GTK's file chooser did not take the focus"

e2e_log "it lists the MP3 files whatever the case of their extension, under the first filter"
folder="$E2E_DIR/cases"
mkdir "$folder"
for name in UPPER.MP3 Mixed.Mp3 lower.mp3 other.mp3 UPPER.WAV notes.txt; do : >"$folder/$name"; done
# A typed "/" opens the chooser's location field; a folder's path and Return go into the folder. Two names
# in lower case, so that the field has no single file name to complete on its own.
e2e_type "$folder/"
e2e_keys Return
listed() { $tree_of Tembrolo >"$E2E_DIR/tree.txt" && grep -q "|lower.mp3|" "$E2E_DIR/tree.txt"; }
e2e_poll 10 listed || e2e_fail "GTK's file chooser lists no lower.mp3 in $folder: $(cat "$E2E_DIR/tree.txt")"
for name in UPPER.MP3 Mixed.Mp3; do
    grep -q "|$name|" "$E2E_DIR/tree.txt" || e2e_fail "GTK's file chooser hides $name: $(cat "$E2E_DIR/tree.txt")"
done
for name in UPPER.WAV notes.txt; do
    if grep -q "|$name|" "$E2E_DIR/tree.txt"; then e2e_fail "the MP3 filter lets $name through"; fi
done
# The location field again, its text all chosen, so that the typed path replaces the folder's.
e2e_keys ctrl+l ctrl+a
e2e_type "$tone"
e2e_keys Return
e2e_poll 5 e2e_window_gone "$dialog" || e2e_fail "GTK's file chooser stays open after Return"
e2e_wait_tone "$recording" "$opened_at" 660 5

e2e_choose_operation "$main" 3
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_log "passed"
