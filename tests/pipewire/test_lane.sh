#!/usr/bin/env bash
# The PipeWire lane end to end through a real client, without the player: a 1-second 440 Hz tone played with
# pw-play reaches the private daemon's null sink whole, with silence before and after it and no other tone; and the
# suite's own environment, which the other tests run in, reaches no PipeWire daemon at all.
#   test_lane.sh TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
TONEDETECT=${1:?usage: test_lane.sh TONEDETECT}

e2e_begin
pw-cli info 0 >/dev/null 2>&1 &&
    e2e_fail "a PipeWire daemon answers in the suite's own environment; the other tests must reach only PulseAudio"
e2e_use_pipewire

tone="$E2E_DIR/tone440.wav"
sox -V1 -R -D -n -r "$E2E_RATE" -c "$E2E_CHANNELS" -b 16 -e signed-integer "$tone" synth 1 sine 440 gain -6 ||
    e2e_fail "cannot make the tone file $tone"

recording="$E2E_DIR/sink.raw"
e2e_start_pipewire_recording "$recording"
sleep 0.5
e2e_silent_now "$recording" 400 || e2e_fail "the sink is not silent before playback: $(cat "$E2E_DIR/silence.txt")"

played_at=$(e2e_recorded_frames "$recording")
timeout 10 pw-play "$tone" || e2e_fail "pw-play of $tone failed"
e2e_wait_tone "$recording" "$played_at" 440 5
e2e_wait_silence "$recording" 500 5

e2e_recording_since "$recording" "$played_at" "$E2E_DIR/played.raw"
"$TONEDETECT" "$E2E_DIR/played.raw" 440 >"$E2E_DIR/tone.txt" || e2e_fail "$(cat "$E2E_DIR/tone.txt")"
# Blocks overlap: a whole 1-second tone fills about 0.98 s to 1.00 s of them. A dropout or a cut end shows as less.
seconds=$(sed -n 's/.*, \([0-9.]*\) s in all$/\1/p' "$E2E_DIR/tone.txt")
awk -v s="$seconds" 'BEGIN { exit !(s >= 0.96 && s <= 1.01) }' ||
    e2e_fail "the tone lasts ${seconds:-?} s at the sink, not 1 s: $(cat "$E2E_DIR/tone.txt")"
"$TONEDETECT" "$E2E_DIR/played.raw" 1000 >/dev/null && e2e_fail "a 1000 Hz tone is heard at the sink besides"
e2e_log "pw-play's tone at the sink, ${seconds} s"
e2e_log "passed"
