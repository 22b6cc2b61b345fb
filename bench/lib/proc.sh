# What a process costs, read from /proc (sourced by bench/compare). Each figure sums the process's threads.

# Per thread, "TID NANOSECONDS-ON-A-CPU VOLUNTARY-SWITCHES": the scheduler's own count of CPU time (user +
# system), where the utime and stime of /proc/PID/stat come in 10 ms ticks, too coarse for a player that uses a
# few ms a second; and the voluntary context switches, each a thread going to sleep, so a wake-up follows.
thread_counts() {
    local task cpu rest
    for task in /proc/"$1"/task/*; do
        { read -r cpu rest <"$task/schedstat" &&
            echo "${task##*/} $cpu $(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status")"; } 2>/dev/null ||
            true
    done
}

# Sums per-thread growth between two thread_counts, as "CPU-NS SWITCHES": a thread born since counts from zero;
# one that has ended since is left out rather than made negative. thread_growth BEFORE-FILE AFTER-FILE
thread_growth() {
    awk 'NR == FNR { cpu[$1] = $2; switches[$1] = $3; next }
         { total_cpu += $2 - cpu[$1]; total_switches += $3 - switches[$1] }
         END { printf "%.0f %.0f\n", total_cpu, total_switches }' "$1" "$2"
}

# Peak resident memory in MB, to 0.1 MB: since the process started, or since the last reset_peak_rss.
peak_rss_mb() {
    awk '/^VmHWM:/ { printf "%.1f\n", $2 / 1024 }' /proc/"$1"/status
}

# Sets the peak resident memory back to what is resident now, so that the next peak is the phase's own: the
# kernel keeps one peak, and the one since the start is gone once it is reset.
reset_peak_rss() {
    echo 5 >/proc/"$1"/clear_refs
}

# "PSS USS" in MB, to 0.1 MB, from smaps_rollup: PSS shares each shared page among the processes that map it, USS
# counts only the pages no other process maps (private clean + private dirty), what ending the process frees.
pss_uss_mb() {
    awk '/^Pss:/ { pss = $2 } /^Private_(Clean|Dirty):/ { uss += $2 }
         END { printf "%.1f %.1f\n", pss / 1024, uss / 1024 }' /proc/"$1"/smaps_rollup
}

# Measures `pid` and the sound server ($SERVER_PID) over `seconds` and prints "CPU-S/MIN SERVER-S/MIN WAKEUPS/S":
# phase_cost PID SECONDS
phase_cost() {
    local pid=$1 seconds=$2 start end cpu switches server _
    thread_counts "$pid" >"$work/player.before"
    thread_counts "$SERVER_PID" >"$work/server.before"
    start=$(date +%s%N)
    sleep "$seconds"
    end=$(date +%s%N)
    thread_counts "$pid" >"$work/player.after"
    thread_counts "$SERVER_PID" >"$work/server.after"
    read -r cpu switches <<<"$(thread_growth "$work/player.before" "$work/player.after")"
    read -r server _ <<<"$(thread_growth "$work/server.before" "$work/server.after")"
    awk -v cpu="$cpu" -v server="$server" -v switches="$switches" -v ns="$((end - start))" \
        'BEGIN { printf "%.3f %.3f %.1f\n", cpu / ns * 60, server / ns * 60, switches / ns * 1e9 }'
}
