#!/usr/bin/env bash
# The real binary started as a terminal and a file manager start it. --help and --version print and exit 0, with
# no display to reach; a wrong option or a second file says so on standard error and exits 2. A file named on
# the command line, relative or absolute, is heard once the window shows, also when the desktop entry's Exec line
# starts it (gio launch, as "Open with" does); a file that cannot be played shows the error box over the window.
#   test_command_line.sh TEMBROLO TONEDETECT DESKTOP_ENTRY
source "$(dirname "$0")/lib.sh"
usage="usage: test_command_line.sh TEMBROLO TONEDETECT DESKTOP_ENTRY"
program=${1:?$usage}
TONEDETECT=${2:?$usage}
entry=${3:?$usage}

e2e_begin
e2e_start_window_manager

e2e_log "help and version, with no display"
help=$(env -u DISPLAY "$program" --help) || e2e_fail "--help exited with $?"
[[ $help == *"[ФАЙЛ]"* && $help == *"--version"* ]] || e2e_fail "--help printed: $help"
version=$(env -u DISPLAY "$program" --version) || e2e_fail "--version exited with $?"
[[ $version =~ ^Tembrolo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2e_fail "--version printed: $version"

e2e_log "wrong command lines"
for wrong in "--bogus" "one.mp3 two.mp3"; do
    status=0
    # shellcheck disable=SC2086 # the arguments are split on purpose
    env -u DISPLAY "$program" $wrong >"$E2E_DIR/out.txt" 2>"$E2E_DIR/err.txt" || status=$?
    ((status == 2)) || e2e_fail "\"$wrong\": exit status $status, wanted 2"
    [[ -s $E2E_DIR/err.txt && ! -s $E2E_DIR/out.txt ]] ||
        e2e_fail "\"$wrong\": standard output \"$(cat "$E2E_DIR/out.txt")\", standard error \"$(cat "$E2E_DIR/err.txt")\""
    e2e_log "\"$wrong\": $(head -1 "$E2E_DIR/err.txt")"
done

mkdir "$E2E_DIR/Музыка"
tone="$E2E_DIR/Музыка/тон 440.mp3"
e2e_make_tone_mp3 440 30 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

# Plays the tone named by `how`, started by the rest: expect_tone HOW COMMAND...
expect_tone() {
    local how=$1 from
    shift
    from=$(e2e_recorded_frames "$recording")
    e2e_start_program "$@"
    e2e_find_window Tembrolo 10 >/dev/null
    e2e_wait_tone "$recording" "$from" 440 5
    e2e_log "$how: heard"
    kill "$E2E_PROGRAM_PID"
    e2e_wait_exit 5
    e2e_wait_silence "$recording" 300 5
}
expect_tone "an absolute path" "$program" "$tone"
expect_tone "a relative path" env --chdir="$E2E_DIR" "$program" "Музыка/тон 440.mp3"

e2e_log "through the desktop entry"
# gio runs the entry's Exec line with the file for %f and returns: the program is found by its window.
from=$(e2e_recorded_frames "$recording")
PATH="$(dirname "$program"):$PATH" gio launch "$entry" "$tone" || e2e_fail "gio launch $entry failed"
launched_window() { window=$(xdotool search --onlyvisible --name '^Tembrolo$' 2>/dev/null | head -1) && [[ -n $window ]]; }
e2e_poll 10 launched_window || e2e_fail "no window came up from the desktop entry's Exec line"
E2E_PROGRAM_PID=$(xdotool getwindowpid "$window")
E2E_PIDS+=("$E2E_PROGRAM_PID")
e2e_wait_tone "$recording" "$from" 440 5
kill "$E2E_PROGRAM_PID"
e2e_poll 5 e2e_process_gone "$E2E_PROGRAM_PID" || e2e_fail "the launched program still runs after it was told to end"
e2e_forget_pid "$E2E_PROGRAM_PID"
e2e_wait_silence "$recording" 300 5

e2e_log "a file that cannot be played"
e2e_start_program "$program" "$E2E_DIR/нет такого.mp3"
main=$(e2e_find_window Tembrolo 10)
two_windows() { (($(xdotool search --all --onlyvisible --pid "$E2E_PROGRAM_PID" --name '^Tembrolo$' | wc -l) > 1)); }
e2e_poll 10 two_windows || e2e_fail "no error box over the window for a file that does not exist"
e2e_log "passed"
