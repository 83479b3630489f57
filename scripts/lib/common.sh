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

BUILD_PACKAGES=(cmake g++ make zlib1g-dev libdeflate-dev libgtest-dev pkg-config libcli11-dev nlohmann-json3-dev python3-pytest)

# build_release DIR [TARGET...]: configures DIR and builds the targets there (the tool, its
# tests and tools when none are named).
build_release() {
    local dir="$1"
    shift
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j "$JOBS" ${1:+--target "$@"}
}

# timed_step NAME COMMAND...: runs COMMAND and keeps how long it took under NAME for
# print_step_times.
STEP_TIMES=()
timed_step() {
    local name="$1" start=$SECONDS
    shift
    "$@"
    STEP_TIMES+=("$name"$'\t'"$((SECONDS - start))")
}

# print_step_times: a table of every step timed so far, and their total, in minutes and seconds.
print_step_times() {
    local row name seconds total=0
    [ ${#STEP_TIMES[@]} -eq 0 ] && return 0
    echo
    echo "| step | time |"
    echo "|---|---|"
    for row in "${STEP_TIMES[@]}"; do
        name="${row%$'\t'*}"
        seconds="${row##*$'\t'}"
        total=$((total + seconds))
        printf '| %s | %d:%02d |\n' "$name" $((seconds / 60)) $((seconds % 60))
    done
    printf '| all | %d:%02d |\n' $((total / 60)) $((total % 60))
}
