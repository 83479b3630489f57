# The Windows build: cross-compiled with MinGW-w64 and tested under Wine. Sourced by
# scripts/build-windows and scripts/test, after common.sh.

# Beside the host build it belongs to (build -> build-win), so parallel builds stay apart.
WIN_BUILD_DIR="${DATABIN_WIN_BUILD_DIR:-${BUILD_DIR}-win}"

WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64
    libcli11-dev nlohmann-json3-dev)
WINE_PACKAGES=(wine64)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

# The only DLLs databin.exe may import: parts of Windows itself.
WINDOWS_SYSTEM_DLLS='^(KERNEL32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|ADVAPI32|USER32|WS2_32|bcrypt|ntdll)\.dll$'

# build_windows DIR: cross-compiles DIR/databin.exe (and the test helper DIR/hold_open.exe),
# statically linked: no DLL but Windows' own needs to travel with it. Debian has no MinGW build of
# libdeflate, so the .exe inflates with zlib alone.
build_windows() {
    local dir="$1"
    ensure_packages "${WINDOWS_BUILD_PACKAGES[@]}"
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DDATABIN_BUILD_TESTS=OFF -DDATABIN_BUILD_TOOLS=OFF -DDATABIN_USE_LIBDEFLATE=OFF >/dev/null
    cmake --build "$dir" -j "$JOBS"
    check_system_imports "$dir/databin.exe"
    check_system_imports "$dir/hold_open.exe"
}

# check_system_imports EXE: fails when EXE imports a DLL that is not part of Windows.
check_system_imports() {
    local exe="$1" dll foreign=()
    while read -r dll; do
        [[ "$dll" =~ $WINDOWS_SYSTEM_DLLS ]] || foreign+=("$dll")
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
    if [ ${#foreign[@]} -ne 0 ]; then
        echo "$exe needs DLLs that Windows does not have: ${foreign[*]}" >&2
        return 1
    fi
}

# with_wine_prefix COMMAND...: runs COMMAND with a Wine prefix of the Windows build's own, one
# wineserver kept up for the whole of it (so each run of the .exe starts fast, and share modes
# hold across processes), and no GUI prompts.
with_wine_prefix() {
    ensure_packages "${WINE_PACKAGES[@]}"
    export WINEPREFIX="$WIN_BUILD_DIR/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p 2>/dev/null || true  # already up when another run of this build dir holds it
    # The first start of a prefix sets it up (some seconds); later ones find it ready.
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    local status=0
    "$@" || status=$?
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    return $status
}

# run_windows_e2e HOST_BUILD_DIR: runs the host test binary's end-to-end suites (*E2E*) against
# the Windows build under Wine; expected standard output then has CR LF line ends.
# Wine gives the .exe the ANSI code page 1252 and stores file names on Linux in UTF-8 under the
# C.UTF-8 locale, set here for its server and every client alike: the tests expect names so.
run_windows_e2e() {
    local host_dir="$1"
    if [ "${DATABIN_TEST_WINDOWS:-1}" = 0 ]; then
        echo "Windows end-to-end tests skipped (DATABIN_TEST_WINDOWS=0)"
        return 0
    fi
    build_windows "$WIN_BUILD_DIR"
    LC_ALL=C.UTF-8 with_wine_prefix run_e2e_under_wine "$host_dir/tests/databin_tests"
}

run_e2e_under_wine() {
    local tests="$1" log="$WIN_BUILD_DIR/e2e.log" report="$WIN_BUILD_DIR/e2e.xml" status=0
    echo "End-to-end tests against $WIN_BUILD_DIR/databin.exe under Wine"
    rm -f "$report"
    DATABIN_TEST_EXE="$WIN_BUILD_DIR/databin.exe" DATABIN_TEST_LAUNCHER="$WINE" DATABIN_TEST_CRLF=1 \
        DATABIN_TEST_HOLD_OPEN="$WIN_BUILD_DIR/hold_open.exe" \
        timeout --kill-after=10 600 "$tests" --gtest_filter='*E2E*' --gtest_brief=1 \
        --gtest_output="xml:$report" >"$log" 2>&1 || status=$?
    cat "$log"
    local total=0 failed=0 skipped=0
    if [ -f "$report" ]; then
        total=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$report")
        failed=$(sed -n 's/^<testsuites .* failures="\([0-9]*\)".*/\1/p' "$report")
        skipped=$(grep -c '<skipped' "$report" || true)
    fi
    echo "wine: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
    [ "$status" -eq 0 ] && [ "$((total - failed - skipped))" -gt 0 ]
}
