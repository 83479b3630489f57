# Shared by the project's scripts: package checks and the build.
set -euo pipefail

PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# ensure_packages PKG...: installs the Debian packages that are missing (as root), or prints
# the command that would.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Where the main build goes; another folder keeps parallel builds of one checkout apart.
BUILD_DIR="${DATABIN_BUILD_DIR:-$PROJECT_ROOT/build}"

BUILD_PACKAGES=(cmake g++ make zlib1g-dev libdeflate-dev libgtest-dev pkg-config libcli11-dev nlohmann-json3-dev)

# build_release DIR: configures and builds the tool, its tests and tools in DIR.
build_release() {
    local dir="$1"
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j "$JOBS"
}
