# The benchmarks' audio files, made once into $fixtures (sourced by bench/run and bench/soak/run with
# $build set): up to an hour of VBR MP3 and a 1 GB WAV.
fixtures="$build/bench-fixtures"  # not the tests' fixtures folder, which make_fixtures replaces
mkdir -p "$fixtures"
make_fixture() {  # NAME COMMAND...: runs COMMAND only when NAME is missing
    local name="$1"
    shift
    [[ -s "$fixtures/$name" ]] || "$@"
}
make_fixture music-5min.mp3 bash -c "sox -n -r 44100 -c 2 -t wav - synth 300 pluck 220 pluck 330 tremolo 3 40 \
    | lame --quiet -V 2 - '$fixtures/music-5min.mp3'"
make_fixture music-60min.mp3 bash -c "sox -n -r 44100 -c 2 -t wav - synth 3600 pluck 220 pluck 330 tremolo 3 40 \
    | lame --quiet -V 2 - '$fixtures/music-60min.mp3'"
make_fixture tone-2min.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/tone-2min.wav" synth 120 sine 440 vol 0.5
make_fixture tone-2min.mp3 lame --quiet -V 2 "$fixtures/tone-2min.wav" "$fixtures/tone-2min.mp3"
make_fixture tone-1s.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/tone-1s.wav" synth 1 sine 440 vol 0.5
make_fixture tone-1s.mp3 lame --quiet -b 128 "$fixtures/tone-1s.wav" "$fixtures/tone-1s.mp3"
make_fixture wav-10MB.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/wav-10MB.wav" synth 59.4 sine 440 vol 0.5
make_fixture wav-1GB.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/wav-1GB.wav" synth 6087 sine 440 vol 0.5
make_fixture flac-5min.flac sox -n -r 44100 -c 2 -b 16 "$fixtures/flac-5min.flac" synth 300 pluck 220 pluck 330
make_fixture vorbis-5min.ogg sox -n -r 44100 -c 2 -b 16 "$fixtures/vorbis-5min.ogg" synth 300 pluck 220 pluck 330
make_fixture tone-5min.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/tone-5min.wav" synth 300 sine 440 vol 0.5
make_fixture tone-0.25s.wav sox -n -r 44100 -c 2 -b 16 "$fixtures/tone-0.25s.wav" synth 0.25 sine 440 vol 0.5
