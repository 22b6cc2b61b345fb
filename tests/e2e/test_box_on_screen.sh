#!/usr/bin/env bash
# A long error box read off the screen, as its user reads it: the program given a file that is not there, with a
# name too long for one line, at scale 1 and 2. Every Russian word of the box's text must be read back from the
# box's pixels by OCR; a box cut at its width or height loses the words past the cut.
#   test_box_on_screen.sh TEMBROLO [TONEDETECT]   (nothing plays here: the tone detector goes unused)
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_box_on_screen.sh TEMBROLO}

e2e_begin
e2e_start_window_manager
name="Очень длинное название песни, которое не помещается в одну строку окна (концерт 2007).mp3"
text="Файл «$name» не найден."

# Lower-case Cyrillic words of three letters or more, one a line; OCR reads Latin letters in a Russian text
# as their Cyrillic look-alikes, so only the Russian words are compared.
russian_words() {
    perl -CSD -ne 'tr/Ёё/Ее/; print lc($_), "\n" for /\p{Cyrillic}{3,}/g' | sort -u
}
expected=$(russian_words <<<"$text")
(($(wc -l <<<"$expected") >= 10)) || e2e_fail "the words of «$text» were not found: $expected"

# Reads the box off the screen into $E2E_DIR/read.txt; true when every expected word is there, the others in
# $missing: read_whole WINDOW SCALE
read_whole() {
    import -window "$1" "$E2E_DIR/box.png"
    # Drawn at three device pixels to a text pixel, OCR reads the window font as well as it reads print.
    convert "$E2E_DIR/box.png" -filter point -resize "$((300 / $2))%" "$E2E_DIR/box-large.png"
    tesseract "$E2E_DIR/box-large.png" "$E2E_DIR/read" -l rus+eng >/dev/null 2>&1 ||
        e2e_fail "tesseract could not read $E2E_DIR/box-large.png"
    missing=$(comm -23 <(echo "$expected") <(russian_words <"$E2E_DIR/read.txt") | tr '\n' ' ')
    [[ -z $missing ]]
}

for scale in 1 2; do
    QT_SCALE_FACTOR=$scale e2e_start_program "$program" "$E2E_DIR/$name"
    box=$(e2e_find_dialog 10)
    # The box may be mapped a moment before its text is painted: it is read again until whole, for a while.
    e2e_poll 5 read_whole "$box" "$scale" ||
        e2e_fail "scale $scale: the box shows «$(tr '\n' ' ' <"$E2E_DIR/read.txt")»; not on the screen: $missing"
    e2e_log "scale $scale: read whole: $(tr '\n' ' ' <"$E2E_DIR/read.txt")"
    kill "$E2E_PROGRAM_PID"
    e2e_wait_exit 5
done
e2e_log "passed"
