#!/usr/bin/env bash
# The binary that the Debian package installs runs by itself: started from the unpacked package, its main window
# maps on the X server, it loads the package's audio module once the window is up (before any file is chosen),
# and Операции → Выход ends it with exit code 0.
#   test_installed_binary.sh ROOT   (ROOT: the package unpacked by build_package.sh)
source "$(dirname "$0")/../e2e/lib.sh"
root=${1:?usage: test_installed_binary.sh ROOT}
program="$root/usr/bin/Tembrolo"
[[ -x $program ]] || e2e_fail "the package installs no executable usr/bin/Tembrolo under $root"

map_state() { xwininfo -id "$1" | sed -n 's/^ *Map State: //p'; }

e2e_begin
e2e_start_window_manager
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
state=$(map_state "$main")
[[ $state == IsViewable ]] || e2e_fail "the installed binary's window $main is $state, not viewable"
e2e_log "the installed binary's window $main is mapped and viewable"
module_loaded() { grep -q " $root/usr/lib/.*tembrolo-audio\.so\$" "/proc/$E2E_PROGRAM_PID/maps"; }
e2e_poll 5 module_loaded || e2e_fail "the installed binary has not loaded the package's audio module: $(cat "$E2E_DIR/program.log")"
e2e_log "it loaded $(grep -o " $root/usr/lib/.*tembrolo-audio\.so\$" "/proc/$E2E_PROGRAM_PID/maps" | head -1)"

e2e_choose_operation "$main" 3
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the installed binary exited with $E2E_EXIT_STATUS after Операции → Выход"
e2e_log "passed"
