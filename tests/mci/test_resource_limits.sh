#!/usr/bin/env bash
# The device under tight process limits, through mciplay: however little address space or how few descriptors
# the process has, opening and playing a file either works or ends in one of the device's texts (exit 1), never
# in an abort or a crash. Each sweep must cross the edge: some limits too tight to play, some loose enough.
#   test_resource_limits.sh MCIPLAY FIXTURES {address-space|descriptors}
set -euo pipefail
mciplay=${1:?usage: test_resource_limits.sh MCIPLAY FIXTURES KIND}
file=${2:?}/tone440.wav
kind=${3:?}
export LC_ALL=C.UTF-8

case $kind in
address-space)
    limits=$(seq 16 4 160) unit=MB option=--as
    # Into files, not the sound server: the limit falls on the device's own threads and buffers.
    played_into=$(mktemp -d)
    outputs=(--into "$played_into")
    ;;
descriptors)
    # Through the real sound server, whose connections take descriptors of their own.
    limits=$(seq 8 2 40) unit= option=--nofile outputs=()
    [[ -n ${PULSE_SERVER:-} ]] || { echo "FAIL: PULSE_SERVER is not set: run the tests through scripts/test" >&2; exit 1; }
    ;;
*) echo "FAIL: no sweep \"$kind\"" >&2; exit 1 ;;
esac

device_text='^(Не удалось|Недостаточно памяти|Нет вывода звука)'
# Below what the loader needs, the binary does not start at all: not the device's.
cannot_start='error while loading shared libraries'
out=$(mktemp)
trap 'rm -rf "$out" ${played_into:+"$played_into"}' EXIT
played=0 refused=0
for limit in $limits; do
    value=$limit
    [[ $unit == MB ]] && value=$((limit * 1024 * 1024))
    status=0
    prlimit "$option=$value" "$mciplay" --for 0 "${outputs[@]}" "$file" >"$out" 2>&1 || status=$?
    text=$(grep -v '^CRITICAL' "$out" | tail -1)
    if grep -Eq "$cannot_start" "$out"; then
        echo "-- $option=$limit$unit: too tight to start the binary"
        continue
    fi
    case $status in
    0) played=$((played + 1)) ;;
    1)
        [[ $text =~ $device_text ]] || { echo "FAIL: $option=$limit$unit: exit 1 with \"$text\", not a device text" >&2; exit 1; }
        refused=$((refused + 1))
        ;;
    *)
        echo "FAIL: $option=$limit$unit: exit status $status (an abort or a crash):" >&2
        cat "$out" >&2
        exit 1
        ;;
    esac
    echo "-- $option=$limit$unit: exit $status ${text:0:100}"
done
((refused > 0)) || { echo "FAIL: no limit in the sweep was tight enough to refuse the file" >&2; exit 1; }
((played > 0)) || { echo "FAIL: no limit in the sweep was loose enough to play the file" >&2; exit 1; }
echo "passed: $played played, $refused refused with a text"
