#!/usr/bin/env bash
# Counts, with callgrind, the instructions mciplay runs to play a fixed 10-second VBR MP3 into a file, and fails when the count exceeds the committed baseline by more than its tolerance.
#   instruction_count.sh MCIPLAY BASELINE-FILE WORK-FOLDER [RUNS]
# RUNS (1) repeats the count to show that it is stable; the highest is compared. To move the baseline after a
# change that is meant to cost more (or less), put the printed count into BASELINE-FILE.
set -euo pipefail
mciplay=${1:?usage: instruction_count.sh MCIPLAY BASELINE-FILE WORK-FOLDER [RUNS]}
baseline_file=${2:?usage: instruction_count.sh MCIPLAY BASELINE-FILE WORK-FOLDER [RUNS]}
work=${3:?usage: instruction_count.sh MCIPLAY BASELINE-FILE WORK-FOLDER [RUNS]}
runs=${4:-1}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v valgrind >/dev/null || fail "valgrind is not installed (it is in scripts/packages.txt)"
setting() {  # NAME: a "NAME VALUE" line of the baseline file
    awk -v name="$1" '$1 == name { print $2; found = 1 } END { exit !found }' "$baseline_file" ||
        fail "$baseline_file has no \"$1\" line"
}
baseline=$(setting instructions)
tolerance=$(setting tolerance-percent)
fixture_sha256=$(setting fixture-sha256)

# Repeatable: no dither, and sox's fixed seed for the plucked strings' noise.
mkdir -p "$work"
fixture="$work/instruction-count.mp3"
if [[ ! -s $fixture ]]; then
    sox -R -D -n -r 44100 -c 2 -b 16 -t wav - synth 10 pluck 220 pluck 330 tremolo 3 40 2>/dev/null |
        lame --quiet -V 2 - "$fixture.new" || fail "cannot make the fixture $fixture with sox and lame"
    mv "$fixture.new" "$fixture"
fi
sha256=$(sha256sum "$fixture" | cut -d' ' -f1)
[[ $sha256 == "$fixture_sha256" ]] ||
    echo "NOTE: $fixture is not the file the baseline was counted on (sox or lame changed?): the counts may differ"

# At four times real time the feeder thread keeps ahead even under valgrind, so the output never renders an
# underrun's silence, whose amount would depend on the scheduling.
count_once() {
    local out="$work/callgrind.out" played="$work/played"
    rm -rf "$out" "$played"
    mkdir -p "$played"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$mciplay" --into "$played" --pace 4 "$fixture" \
        >"$work/mciplay.log" 2>&1 ||
        fail "mciplay failed under callgrind: $(tail -n 5 "$work/mciplay.log")"
    awk '$1 == "summary:" { print $2 }' "$out"
}

highest=0
for ((run = 1; run <= runs; run++)); do
    count=$(count_once)
    [[ -n $count ]] || fail "callgrind wrote no summary into $work/callgrind.out"
    echo "run $run: $count instructions"
    ((count > highest)) && highest=$count
done
limit=$((baseline * (100 + tolerance) / 100))
change=$(awk -v c="$highest" -v b="$baseline" 'BEGIN { printf "%+.2f %%", (c / b - 1) * 100 }')
echo "counted $highest instructions, $change against the baseline of $baseline (allowed: +$tolerance %, $limit)"
if ((highest > limit)); then
    echo "== where the instructions go (callgrind_annotate, own cost per function):"
    callgrind_annotate "$work/callgrind.out" 2>/dev/null | awk '/file:function/ { listing = 1; getline; next }
        listing && shown++ < 20'
    fail "$highest instructions is more than ${tolerance} % over the baseline of $baseline ($baseline_file)"
fi
if ((highest < baseline * (100 - tolerance) / 100)); then
    echo "NOTE: far below the baseline: lower it in $baseline_file, so that the next regression shows"
fi
