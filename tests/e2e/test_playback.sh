#!/usr/bin/env bash
# The real binary, driven as a person would: the window appears centred at its size, a file with Cyrillic
# letters in its path is opened through the menu and the dialog and is heard at the sink, the menu's Stop
# silences it, and the close box ends the program with exit code 0 while it plays, and the sound with it. It
# writes no file: its home stays empty.
# With E2E_SERVER=pipewire it plays on the PipeWire lane as on a PipeWire desktop, which offers both PipeWire's
# socket and its PulseAudio service, and is recorded there.
#   test_playback.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_playback.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_playback.sh TEMBROLO TONEDETECT}

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru

mkdir "$E2E_DIR/Музыка"
tone="$E2E_DIR/Музыка/тон 440.mp3"
# Long enough to be still playing when Stop and the close box come.
e2e_make_tone_mp3 440 30 "$tone"

recording="$E2E_DIR/sink.raw"
if [[ ${E2E_SERVER:-} == pipewire ]]; then
    e2e_use_pipewire
    export PULSE_SERVER=$TEMBROLO_PIPEWIRE_PULSE_SERVER
    e2e_start_pipewire_recording "$recording"
else
    e2e_start_recording "$recording"
fi
home="$E2E_DIR/home"
mkdir "$home"
# libpulse makes the sound client's key where the user has none (a desktop session always has one): it is kept
# out of the home, which must stay empty of what the program itself writes.
e2e_start_program env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" PULSE_COOKIE="$E2E_DIR/pulse-cookie" \
    "$program"
main=$(e2e_find_window Tembrolo 10)

e2e_log "placement"
frame=$(e2e_frame_of "$main")
read -r sw sh <<<"$(e2e_screen_size)"
centred() {
    read -r x y w h <<<"$(e2e_geometry "$frame")"
    ((w == 340 && h == 277 && x == (sw - w) / 2 && y == (sh - h) / 2))
}
e2e_poll 5 centred || e2e_fail "the window's frame is ${w}×${h} at $x,$y; wanted 340×277 at $(((sw - 340) / 2)),$(((sh - 277) / 2))"
e2e_log "frame ${w}×${h} at $x,$y on a ${sw}×${sh} screen"
e2e_offers_close_box_only "$main" ||
    e2e_fail "the main window asks for more than the close box: $(xprop -id "$main" _MOTIF_WM_HINTS)"

e2e_log "open through the menu"
e2e_tone_now "$recording" 440 500 && e2e_fail "the 440 Hz tone sounds before any file was opened"
opened_at=$(e2e_recorded_frames "$recording")
e2e_open_file "$main" "$tone"
e2e_wait_tone "$recording" "$opened_at" 440 5
sleep 1
e2e_tone_now "$recording" 440 300 || e2e_fail "the tone stopped by itself within a second"

e2e_log "stop through the menu"
e2e_choose_operation "$main" 2
e2e_wait_silence "$recording" 500 5
sleep 1
e2e_silent_now "$recording" 1000 || e2e_fail "sound came back after Stop: $(cat "$E2E_DIR/silence.txt")"

e2e_log "close box while playing"
opened_at=$(e2e_recorded_frames "$recording")
e2e_open_file "$main" "$tone"
e2e_wait_tone "$recording" "$opened_at" 440 5
read -r fx fy fw fh <<<"$(e2e_geometry "$frame")"
read -r cx cy cw ch <<<"$(e2e_geometry "$main")"
# The close box sits at the right end of the title bar, which fills the frame above the client.
e2e_click "$frame" $((fw - (cy - fy) / 2)) $(((cy - fy) / 2))
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_wait_silence "$recording" 500 5
written=$(find "$home" -mindepth 1 -printf '%P ')
[[ -z $written ]] || e2e_fail "the program wrote into its home: $written"
e2e_log "passed"
