# Shared by scripts/run, scripts/test and scripts/screenshots: install what a fresh
# Debian machine lacks, then configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev
          qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
          xvfb xauth libxtst-dev fonts-wine fonts-liberation2 fonts-comic-neue fonts-dejavu-extra)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build <dir> <cmake options...>
build() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

# A start directory with the pictures, the help pages and the sample plant.
prepare_start_dir() {
    local build_dir="$1" start_dir="$2"
    "$build_dir/resources/tarvelo_start_dir" "$ROOT/resources" "$start_dir"
}
