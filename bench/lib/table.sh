# The comparison's figures and their tables (sourced by bench/compare).
# Figures are lines "SERVER KEY PLAYER VALUE" in $results; a server's table shows, for each row, the median and
# the range of each of its players' figures and each peer's median as a multiple of Tembrolo's.

record() {  # KEY PLAYER VALUE, on the lane's $SERVER
    echo "$SERVER $1 $2 $3" >>"$results"
}

# "median min max n" of one player's figures for a key on the table's server, or nothing: stats KEY PLAYER
stats() {
    awk -v server="$table_server" -v key="$1" -v player="$2" \
        '$1 == server && $2 == key && $3 == player { print $4 }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) exit
            median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print median, v[1], v[NR], NR }'
}

# One cell: "median (min–max)", and "×ratio" to Tembrolo's median when both exist: cell KEY PLAYER TEMBROLO-KEY
cell() {
    local key=$1 player=$2 ours=$3 mine theirs
    mine=$(stats "$key" "$player")
    [[ -n $mine ]] || { printf '—'; return; }
    theirs=$(stats "$ours" tembrolo)
    awk -v mine="$mine" -v theirs="$theirs" -v peer="$([[ $player != tembrolo ]] && echo 1)" 'BEGIN {
        split(mine, m, " ")
        fmt = m[1] >= 100 ? "%.0f" : m[1] >= 10 ? "%.1f" : "%.2f"
        out = sprintf(fmt, m[1])
        if (m[4] > 1) out = out sprintf(" (" fmt "–" fmt ")", m[2], m[3])
        split(theirs, t, " ")
        if (peer && t[1] > 0) out = out sprintf(" ×%.1f", m[1] / t[1])
        printf "%s", out }'
}

# A row: row LABEL TEMBROLO-KEY PEER-KEY (a key of "-" leaves those cells empty)
row() {
    local label=$1 ours=$2 theirs=$3 player
    printf '| %s |' "$label"
    for player in "${players[@]}"; do
        if [[ $player == tembrolo ]]; then
            [[ $ours == - ]] && printf ' — |' || printf ' %s |' "$(cell "$ours" tembrolo "$ours")"
        else
            [[ $theirs == - ]] && printf ' — |' || printf ' %s |' "$(cell "$theirs" "$player" "$ours")"
        fi
    done
    echo
}

# The table of one server's lane, for the players given: print_table SERVER PLAYER...
print_table() {
    local table_server=$1 player file
    shift
    local players=("$@")
    echo "#### $table_server (the server answers as \"${SERVER_NAMES[$table_server]:-?}\")"
    echo
    printf '| measure |'
    for player in "${players[@]}"; do printf ' %s |' "$(player_label "$player")"; done
    printf '\n|---|'
    for player in "${players[@]}"; do printf -- '---|'; done
    echo
    row "exec → main window painted (ms)" startup startup
    row "exec → window painted, a bare Qt Widgets window with one label: Qt's floor (ms)" startup.bare_qt -
    row "Операции → Открыть chosen (Return) → file dialog painted (ms)" menu_dialog -
    row "exec → window painted + menu → dialog painted + confirm → sound (Tembrolo); exec → sound, file on the command line (peers) (ms)" \
        startup_sound exec_sound
    row "confirm in the dialog → sound (Tembrolo); exec → sound (peers) (ms)" confirm_sound exec_sound
    row "exec → sound through menu and dialog, xdotool typing the path (ms)" dialog_sound -
    row "CPU while playing, own (s per minute)" cpu.play cpu.play
    row "CPU while playing, sound server (s per minute)" server.play server.play
    row "wake-ups while playing (per s)" wake.play wake.play
    row "pause → last sound at the sink (ms)" pause_silence pause_silence
    row "CPU while paused (s per minute)" cpu.pause cpu.pause
    row "wake-ups while paused (per s)" wake.pause wake.pause
    row "wake-ups while stopped (per s)" wake.stop wake.stop
    row "peak RSS since the start, read while playing (MB)" rss.play rss.play
    row "peak RSS over the playing phase (MB)" rss.playing rss.playing
    row "PSS while playing (MB)" pss.play pss.play
    row "USS while playing: private clean + dirty (MB)" uss.play uss.play
    for file in "${growth_files[@]}"; do
        row "$(growth_label "$file"): confirm → sound (Tembrolo); exec → sound (peers) (ms)" \
            "confirm_sound.$file" "exec_sound.$file"
    done
    for file in "${growth_files[@]}"; do
        row "$(growth_label "$file"): peak RSS after 3 s of playing (MB)" "rss.$file" "rss.$file"
    done
}
