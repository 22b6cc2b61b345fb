#!/usr/bin/env bash
# Bad and odd files through the real binary, one running program for the whole table: each row is opened
# through Операции → Открыть and ends either in the error box with the row's exact text or in the row's tone
# at the sink. The box is dismissed and the next row goes on in the same program, which must answer every
# time and end with exit code 0. A file without read permission is tried last, in a second program run by an
# unprivileged user (as root every file is readable), which SIGTERM then ends; that program starts with its audio
# module unreadable, and must load it at an open once it is readable.
#   test_bad_files.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_bad_files.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_bad_files.sh TEMBROLO TONEDETECT}
# The rows drive Qt's own file dialog, not a desktop's through a platform theme, and copy the error box's text
# from its label, which Qt's default style lets a person select.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
command -v xclip >/dev/null || e2e_fail "xclip is missing (scripts/packages.txt lists it): it reads the error box's text"

# How long a confirmed path may take to show its box or its tone before the row counts as hung.
outcome_seconds=5

pulse_module=
# The socket module loaded into the sound server for the unprivileged program is unloaded before lib.sh's
# cleanup, which ends this script.
end_bad_files() {
    local status=$?
    set +e
    [[ -n $pulse_module ]] && pactl unload-module "$pulse_module"
    (exit "$status")
    e2e_end
}

# --- fixtures

# A tone as 16-bit stereo PCM with no header: tone_pcm FREQ SECONDS OUT
tone_pcm() {
    sox -V1 -R -D -n -r "$E2E_RATE" -c 2 -b 16 -e signed-integer -t raw "$3" synth "$2" sine "$1" gain -6 ||
        e2e_fail "cannot make the tone $3"
}

# Little-endian unsigned integers for hand-made headers: le VALUE BYTES
le() {
    local value=$1 bytes=$2 i escaped=
    for ((i = 0; i < bytes; i++)); do
        escaped+=$(printf '\\x%02x' $(((value >> (8 * i)) & 255)))
    done
    printf '%b' "$escaped"
}

# The "fmt " chunk of 16-bit stereo PCM at E2E_RATE.
fmt_chunk() {
    printf 'fmt '
    le 16 4
    le 1 2
    le 2 2
    le "$E2E_RATE" 4
    le $((E2E_RATE * E2E_FRAME_BYTES)) 4
    le "$E2E_FRAME_BYTES" 2
    le 16 2
}

# A plain WAV of 5 GB, sparse: a canonical 44-byte header whose 32-bit sizes claim as much data as they
# can hold, the tone, then zeros. wav_over_4gb FREQ OUT
wav_over_4gb() {
    local data=$((0xFFFFFFFF - 36 - (0xFFFFFFFF - 36) % E2E_FRAME_BYTES))
    tone_pcm "$1" 3 "$E2E_DIR/tone.raw"
    {
        printf 'RIFF'
        le $((36 + data)) 4
        printf 'WAVE'
        fmt_chunk
        printf 'data'
        le "$data" 4
        cat "$E2E_DIR/tone.raw"
    } >"$2"
    truncate -s 5G "$2"
}

# An RF64 WAV of 5 GB, sparse: the 64-bit sizes in its ds64 chunk, 0xFFFFFFFF in the 32-bit fields.
# rf64_wav FREQ OUT
rf64_wav() {
    local size=$((5 * 1024 * 1024 * 1024)) header=80
    tone_pcm "$1" 3 "$E2E_DIR/tone.raw"
    {
        printf 'RF64'
        le $((0xFFFFFFFF)) 4
        printf 'WAVEds64'
        le 28 4
        le $((size - 8)) 8
        le $((size - header)) 8
        le $(((size - header) / E2E_FRAME_BYTES)) 8
        le 0 4
        fmt_chunk
        printf 'data'
        le $((0xFFFFFFFF)) 4
        cat "$E2E_DIR/tone.raw"
    } >"$2"
    truncate -s "$size" "$2"
}

# A canonical 16-bit PCM WAV whose header claims `channels` and `rate`, followed by SECONDS of a tone's bytes
# (none at all for 0): claimed_wav CHANNELS RATE SECONDS OUT
claimed_wav() {
    local channels=$1 rate=$2 data
    : >"$E2E_DIR/claimed.raw"
    [[ $3 == 0 ]] || tone_pcm 440 "$3" "$E2E_DIR/claimed.raw"  # sox's synth takes a length of 0 as endless
    data=$(stat -c %s "$E2E_DIR/claimed.raw")
    {
        printf 'RIFF'
        le $((36 + data)) 4
        printf 'WAVEfmt '
        le 16 4
        le 1 2
        le "$channels" 2
        le "$rate" 4
        le $((rate * channels * 2)) 4
        le $((channels * 2)) 2
        le 16 2
        printf 'data'
        le "$data" 4
        cat "$E2E_DIR/claimed.raw"
    } >"$4"
}

# Bytes that look random but are the same on every run: random_bytes COUNT OUT
random_bytes() {
    LC_ALL=C awk -v count="$1" 'BEGIN { srand(5); for (i = 0; i < count; i++) printf "%c", int(rand() * 256) }' \
        >"$2"
}

# A path of exactly 4000 characters under `folder`, through folders of 200 characters: a name may have 255
# bytes, and the file's own name gets what is left, 50 to 250 characters. long_path_under FOLDER
long_path_under() {
    local path=$1 folder suffix=.mp3
    folder=$(printf 'd%.0s' {1..200})
    while ((4000 - ${#path} - 1 - ${#suffix} > 250)); do
        path+=/$folder
    done
    mkdir -p "$path"
    local name_length=$((4000 - ${#path} - 1 - ${#suffix}))
    printf '%s/%s%s' "$path" "$(printf 'n%.0s' $(seq "$name_length"))" "$suffix"
}

# --- driving the program

file_dialog() {
    local id caption
    while read -r id caption; do
        [[ $caption != Tembrolo ]] && echo "$id" && return 0
    done < <(e2e_program_dialogs)
    return 1
}

require_running() {
    e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "$row: the program ended (exit status or crash in its output)"
    return 0
}

# Операции → Открыть; prints the file dialog's id once it has the focus.
open_dialog() {
    local dialog deadline=$((SECONDS + outcome_seconds))
    require_running
    e2e_choose_operation "$main" 1
    until dialog=$(file_dialog); do
        require_running
        ((SECONDS < deadline)) ||
            e2e_fail "$row: no file dialog within $outcome_seconds s of Операции → Открыть: the program does not answer"
        sleep 0.1
    done
    e2e_poll "$outcome_seconds" e2e_active_window_is "$dialog" || e2e_fail "$row: the file dialog did not take the focus"
    echo "$dialog"
}

# Return until the dialog closes: the completer's popup may take the first. confirm DIALOG
confirm() {
    local try
    for try in 1 2 3; do
        e2e_keys Return
        e2e_poll 2 e2e_window_gone "$1" && return 0
    done
    e2e_fail "$row: the file dialog stays open 6 s after Return: the program does not answer, or the dialog keeps the name"
}

# Puts `text` on the clipboard, owned by an xclip process until it is ended: offer_clipboard TEXT; sets clip_pid
offer_clipboard() {
    printf '%s' "$1" >"$E2E_DIR/clipboard.txt"
    xclip -selection clipboard -i -quiet "$E2E_DIR/clipboard.txt" >"$E2E_DIR/xclip.log" 2>&1 &
    clip_pid=$!
    E2E_PIDS+=("$clip_pid")
    e2e_poll 5 clipboard_is "$1" || e2e_fail "xclip does not offer the clipboard: $(cat "$E2E_DIR/xclip.log")"
}

clipboard_is() { [[ $(e2e_clipboard) == "$1" ]]; }

# The name in the dialog's file list, chosen by typing it there (the list jumps to what is typed);
# done when the file name field, copied, shows that name: pick_in_list NAME
pick_in_list() {
    local try
    for try in 1 2 3 4 5; do
        # The field is the list's next tab stop. A pause lets the list's type-ahead start afresh.
        e2e_keys shift+Tab
        sleep 0.5
        e2e_type "$1"
        e2e_keys Tab ctrl+a ctrl+c
        clipboard_is "$1" && return 0
    done
    e2e_fail "$row: the file list did not offer \"$1\"; the file name field holds \"$(e2e_clipboard)\""
}

# Enters `path` (under E2E_DIR) into the dialog the way `how` says and confirms it:
#   type   the whole path typed
#   paste  the whole path pasted from the clipboard
#   enter  the folder typed (Return enters it: a folder is never a file to the dialog), then the name in it
#   pick   the folder typed, then the name chosen in the file list (a typed '"' starts a list of quoted names)
open_path() {
    local how=$1 path=$E2E_DIR/$2 dialog
    dialog=$(open_dialog)
    case $how in
    type)
        e2e_type "$path"
        ;;
    paste)
        offer_clipboard "$path"
        e2e_keys ctrl+v
        ;;
    enter | pick)
        e2e_type "$(dirname "$path")"
        e2e_keys Return
        sleep 0.5
        e2e_window_visible "$dialog" || e2e_fail "$row: the file dialog closed on the folder $(dirname "$path")"
        e2e_error_box >/dev/null && e2e_fail "$row: an error box came up for the folder $(dirname "$path")"
        if [[ $how == enter ]]; then
            e2e_keys ctrl+a
            e2e_type "$(basename "$path")"
        else
            pick_in_list "$(basename "$path")"
        fi
        ;;
    *) e2e_fail "$row: no way \"$how\" to enter a path" ;;
    esac
    confirm "$dialog"
    if [[ $how == paste ]]; then
        kill "$clip_pid" 2>/dev/null || true
        wait "$clip_pid" 2>/dev/null || true
        e2e_forget_pid "$clip_pid"
    fi
}

tone_since() {
    e2e_recording_since "$recording" "$1" "$E2E_DIR/row.raw"
    "$TONEDETECT" "$E2E_DIR/row.raw" "$2" >"$E2E_DIR/row-tone.txt"
}

# What the confirmed path led to: "box ID" for the error box, or "tone" once `freq` sounds after frame
# `from` (freq 0: none is awaited). Fails when neither comes in time. outcome FROM FREQ
outcome() {
    local from=$1 freq=$2 box
    local deadline=$((SECONDS + outcome_seconds))
    while ((SECONDS <= deadline)); do
        require_running
        if box=$(e2e_error_box); then
            echo "box $box"
            return 0
        fi
        if ((freq)) && tone_since "$from" "$freq"; then
            echo tone
            return 0
        fi
        sleep 0.2
    done
    ((freq)) &&
        e2e_fail "$row: neither an error box nor the $freq Hz tone within $outcome_seconds s of confirming the path: the program hangs"
    # The previous row's sound may reach into the first second after confirming; the seconds after it tell.
    e2e_silent_now "$recording" $(((outcome_seconds - 1) * 1000)) ||
        e2e_fail "$row: no error box within $outcome_seconds s of confirming the path, and the sink sounded: it plays the file"
    e2e_fail "$row: no error box within $outcome_seconds s of confirming the path, and nothing plays: the program hangs"
}

dismiss_box() {
    e2e_keys Return
    e2e_poll "$outcome_seconds" e2e_window_gone "$1" || e2e_fail "$row: the error box stays after Return"
}

expect_box() {
    local box=$1 text=$2 actual try
    for try in 1 2 3; do
        actual=$(e2e_box_text "$box")
        [[ $actual == "$text" ]] && break
    done
    [[ $actual == "$text" ]] || e2e_fail "$row: the error box says \"$actual\"; wanted \"$text\""
    dismiss_box "$box"
}

expect_tone() {
    local got=$1 freq=$2 box
    if [[ $got == box* ]]; then
        box=${got#box }
        e2e_fail "$row: an error box instead of the $freq Hz tone: \"$(e2e_box_text "$box")\""
    fi
}

# A row: run_row HOW PATH OUTCOME ARGUMENT, the outcome one of
#   box TEXT          the error box with exactly TEXT
#   tone FREQ         the tone sounds
#   tone-ends FREQ    the tone sounds, and playback ends by itself after about a second
run_row() {
    local how=$1 path=$2 kind=$3 argument=$4 from got freq=0 seconds
    row="row \"$path\" ($how)"
    ((${#row} > 120)) && row="row \"${path:0:40}…${path: -40}\" ($how)"
    e2e_log "$row: $kind $argument"
    [[ $kind == tone* ]] && freq=$argument
    from=$(e2e_recorded_frames "$recording")
    open_path "$how" "$path"
    got=$(outcome "$from" "$freq")
    case $kind in
    box) expect_box "${got#box }" "$argument" ;;
    tone)
        expect_tone "$got" "$freq"
        e2e_log "$(cat "$E2E_DIR/row-tone.txt")"
        ;;
    tone-ends)
        expect_tone "$got" "$freq"
        e2e_wait_silence "$recording" 300 5
        tone_since "$from" "$freq" || true
        seconds=$(sed -n 's/.*, \([0-9.]*\) s in all$/\1/p' "$E2E_DIR/row-tone.txt")
        awk -v s="$seconds" 'BEGIN { exit !(s >= 0.7 && s <= 1.3) }' ||
            e2e_fail "$row: the tone sounded ${seconds:-no} s; wanted about 1 s, all that the file holds"
        e2e_log "$(cat "$E2E_DIR/row-tone.txt")"
        ;;
    *) e2e_fail "$row: no outcome \"$kind\"" ;;
    esac
    require_running
}

# Reads the table from file descriptor 3: HOW | PATH | OUTCOME | ARGUMENT, one row a line.
run_table() {
    local how path kind argument
    while IFS='|' read -r -u 3 how path kind argument; do
        run_row "$(trim "$how")" "$(trim "$path")" "$(trim "$kind")" "$(trim "$argument")"
    done
}

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}

quit_program() {
    e2e_choose_operation "$main" 3
    e2e_wait_exit 10
    ((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS after the table"
}

# --- the unprivileged program

# As root the program runs as nobody, with a home of its own and the sound server through a socket in this
# test's folder (the server's own folder is root's alone); otherwise it runs as this user. It is a copy of the
# binary, with the audio module it loads from its own folder, in this test's folder: the build folder may lie
# under one closed to others (root's home, a folder made by mktemp -d), and the test changes the module's
# permissions. Sets run_as, unprivileged_program and unprivileged_module.
prepare_unprivileged() {
    local bin=$E2E_DIR/bin module
    mkdir -p "$bin"
    chmod 755 "$E2E_DIR" "$bin"
    unprivileged_program=$bin/$(basename "$program")
    unprivileged_module=$bin/tembrolo-audio.so
    module=$(dirname "$program")/tembrolo-audio.so
    cp "$program" "$module" "$bin/" || e2e_fail "cannot copy $program and $module into $bin"
    chmod 755 "$unprivileged_program"
    chmod 644 "$unprivileged_module"
    run_as=()
    ((EUID == 0)) || return 0
    id nobody >/dev/null 2>&1 || e2e_fail "no user \"nobody\" to run the program without root's access"
    local home=$E2E_DIR/nobody
    mkdir -p "$home/runtime" "$E2E_DIR/pulse"
    chown -R nobody:nogroup "$home"
    chmod 700 "$home/runtime"
    chmod 755 "$E2E_DIR/pulse"
    sanitizer_options_for "$bin"
    pulse_module=$(pactl load-module module-native-protocol-unix auth-anonymous=1 socket="$E2E_DIR/pulse/native") ||
        e2e_fail "the sound server did not open a socket in $E2E_DIR/pulse"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config"
        PULSE_RUNTIME_PATH="$home/runtime" PULSE_STATE_PATH="$home/pulse" PULSE_SERVER="unix:$E2E_DIR/pulse/native"
        "${sanitizer_options[@]}")
    "${run_as[@]}" test -x "$unprivileged_program" || e2e_fail "nobody cannot run $unprivileged_program"
    # The copy works only while every library it loads is the system's, none from the build folder.
    local missing
    missing=$("${run_as[@]}" ldd "$unprivileged_program" "$unprivileged_module" | grep 'not found') &&
        e2e_fail "nobody cannot load what $unprivileged_program and its module link: $missing"
    "${run_as[@]}" pactl info >/dev/null || e2e_fail "nobody cannot reach the sound server at $E2E_DIR/pulse/native"
    "${run_as[@]}" xdpyinfo >/dev/null || e2e_fail "nobody cannot reach the X server on $DISPLAY"
}

# The sanitizers read their suppressions files when they report, as the user the program runs as: those named
# in ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS are copied into `folder`, which nobody reaches.
# Sets sanitizer_options to env's VAR=VALUE arguments. sanitizer_options_for FOLDER
sanitizer_options_for() {
    local folder=$1 var options option copy kept
    sanitizer_options=()
    for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [[ -n ${!var:-} ]] || continue
        kept=()
        IFS=: read -ra options <<<"${!var}"
        for option in "${options[@]}"; do
            if [[ $option == suppressions=* ]]; then
                copy=$folder/$var.supp
                cp "${option#suppressions=}" "$copy" || e2e_fail "cannot copy the suppressions file of $var"
                chmod 644 "$copy"
                option=suppressions=$copy
            fi
            kept+=("$option")
        done
        sanitizer_options+=("$var=$(IFS=:; echo "${kept[*]}")")
    done
}

# --- the test

e2e_begin
trap end_bad_files EXIT
e2e_start_window_manager
e2e_keyboard_us_ru

e2e_log "making the files"
cd "$E2E_DIR"
: >empty.mp3
# The first half of a 2-second tone: about a second of sound, then the file breaks off mid-frame.
e2e_make_tone_mp3 500 2 tone500.mp3
head -c $(($(stat -c %s tone500.mp3) / 2)) tone500.mp3 >truncated.mp3
random_bytes 65536 random.mp3
random_bytes 65536 random.wav
e2e_make_tone_mp3 440 1 mp3-inside.wav
# Headers changed by a few bytes: sizes that would have the player allocate gigabytes, or cut the channel count.
claimed_wav 2 2000000000 0.5 two-ghz.wav
claimed_wav 1024 44100 0.5 1024-channels.wav
claimed_wav 256 44100 0.5 256-channels.wav
claimed_wav 2 44100 0 no-frames.wav
# GSM 6.10, which libsndfile reads only from its start.
sox -V1 -R -D -n -r 8000 -c 1 -e gsm-full-rate -t wav gsm.wav synth 3 sine 1500 || e2e_fail "cannot make gsm.wav"
sox -V1 -R -D -n -r "$E2E_RATE" -c 2 -b 16 -e signed-integer -t wav wav-inside.mp3 synth 1 sine 440
mkdir x.mp3
: >x.mp3/inside.mp3
mkfifo f.mp3
ln -s /dev/zero zero.wav
wav_over_4gb 600 over-4-GB.wav
rf64_wav 700 rf64.wav
mkdir Музыка quoted
e2e_make_tone_mp3 800 3 "Музыка/тон с  пробелами.mp3"
e2e_make_tone_mp3 900 3 "it's.mp3"
e2e_make_tone_mp3 1000 3 'quoted/say "hi".mp3'
e2e_make_tone_mp3 1100 3 "#1 #2.mp3"
# The file dialog lists no name that is not UTF-8 (Qt cannot hand it back) and takes its text as Unicode,
# so such a file is reached through a link with a UTF-8 name.
e2e_make_tone_mp3 1200 3 $'\xff.mp3'
ln -s $'\xff.mp3' "ссылка на ff.mp3"
long_path=$(long_path_under "$E2E_DIR/long")
e2e_make_tone_mp3 1300 3 "$long_path"
long_path=${long_path#"$E2E_DIR/"}
cd - >/dev/null

recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)

# A box's text is the device's message with a full stop, unless the message ends in ")".
run_table 3<<EOF
type  | empty.mp3                   | box       | Файл «empty.mp3» пуст.
type  | truncated.mp3               | tone-ends | 500
type  | random.mp3                  | box       | Файл «random.mp3» повреждён или не является файлом MP3.
type  | random.wav                  | box       | Файл «random.wav» повреждён или не является файлом WAV.
type  | mp3-inside.wav              | box       | Файл «mp3-inside.wav» повреждён или не является файлом WAV.
type  | wav-inside.mp3              | box       | Файл «wav-inside.mp3» повреждён или не является файлом MP3.
type  | two-ghz.wav                 | box       | Тип файла «two-ghz.wav» не поддерживается.
type  | 1024-channels.wav           | box       | Тип файла «1024-channels.wav» не поддерживается.
type  | 256-channels.wav            | box       | Тип файла «256-channels.wav» не поддерживается.
type  | no-frames.wav               | box       | Файл «no-frames.wav» пуст.
type  | gsm.wav                     | tone      | 1500
enter | x.mp3/inside.mp3            | box       | Файл «inside.mp3» пуст.
type  | f.mp3                       | box       | «f.mp3» — не обычный файл (папка, канал или устройство)
type  | zero.wav                    | box       | «zero.wav» — не обычный файл (папка, канал или устройство)
type  | over-4-GB.wav               | tone      | 600
type  | rf64.wav                    | tone      | 700
type  | Музыка/тон с  пробелами.mp3 | tone      | 800
type  | it's.mp3                    | tone      | 900
pick  | quoted/say "hi".mp3         | tone      | 1000
type  | #1 #2.mp3                   | tone      | 1100
type  | ссылка на ff.mp3            | tone      | 1200
paste | $long_path                  | tone      | 1300
EOF
row="the end of the table"
quit_program

row="row \"no read permission\""
e2e_log "$row: a second program without root's access"
mkdir -m 755 "$E2E_DIR/locked"
e2e_make_tone_mp3 1400 3 "$E2E_DIR/locked/open.mp3"
e2e_make_tone_mp3 1400 3 "$E2E_DIR/locked/closed.mp3"
chmod 644 "$E2E_DIR/locked/open.mp3"
chmod 000 "$E2E_DIR/locked/closed.mp3"
prepare_unprivileged
# Its audio module is unreadable when the program starts and loads it, and readable again once the failed open
# has been told: the next open must try the module again and play.
chmod 000 "$unprivileged_module"
e2e_start_program "${run_as[@]}" "$unprivileged_program"
main=$(e2e_find_window Tembrolo 10)
e2e_log "the program runs as $(ps -o user= -p "$E2E_PROGRAM_PID")"
run_table 3<<EOF
type  | locked/open.mp3   | box  | Нет вывода звука: звуковой модуль не загружается ($unprivileged_module: cannot open shared object file: Permission denied)
EOF
chmod 644 "$unprivileged_module"
run_table 3<<EOF
type  | locked/closed.mp3 | box  | Нет доступа к файлу «closed.mp3».
type  | locked/open.mp3   | tone | 1400
EOF
# What a session manager sends at logout; it must end the program also once the sound output has been opened.
row="SIGTERM to the unprivileged program"
kill -TERM "$E2E_PROGRAM_PID"
if ! e2e_poll 5 e2e_process_gone "$E2E_PROGRAM_PID"; then
    kill -KILL "$E2E_PROGRAM_PID"
    e2e_fail "$row: the program still runs 5 s after SIGTERM"
fi
e2e_wait_exit 1
e2e_log "passed"
