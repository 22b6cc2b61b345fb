# Installs the Debian packages of a list that are missing (sourced by scripts/run, scripts/test and the others):
#   install_missing_packages ROOT [LIST]      LIST defaults to scripts/packages.txt
install_missing_packages() {
    local list="${2:-$1/scripts/packages.txt}" missing=() pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$list"
    ((${#missing[@]})) || return 0
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into $2 with the extra CMake arguments that follow.
configure_and_build() {
    local source="$1" build="$2"
    shift 2
    cmake -S "$source" -B "$build" -G Ninja "$@" >/dev/null
    cmake --build "$build" --parallel
}
