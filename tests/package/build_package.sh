#!/usr/bin/env bash
# Builds the Debian package from the build folder and unpacks it as dpkg would install it:
#   build_package.sh CPACK CPACK_CONFIG OUT
# leaves the package in OUT and its files under OUT/root, for the tests that follow.
set -euo pipefail
cpack=${1:?usage: build_package.sh CPACK CPACK_CONFIG OUT}
config=${2:?usage: build_package.sh CPACK CPACK_CONFIG OUT}
out=${3:?usage: build_package.sh CPACK CPACK_CONFIG OUT}

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$config" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack could not build the package from $config" >&2
    exit 1
fi
packages=("$out"/tembrolo_*.deb)
if ((${#packages[@]} != 1)) || [[ ! -f ${packages[0]} ]]; then
    echo "FAIL: cpack made ${#packages[@]} packages named tembrolo_*.deb in $out, not one" >&2
    exit 1
fi
dpkg -x "${packages[0]}" "$out/root"
echo "-- built ${packages[0]##*/} and unpacked it into $out/root"
