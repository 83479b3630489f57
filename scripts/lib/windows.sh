# The Windows build: cross-compiled with MinGW-w64 and tested under Wine. Sourced by
# scripts/build-windows, scripts/test and scripts/bench, after common.sh.
source "$PROJECT_ROOT/scripts/lib/debian_source.sh"

# Beside the host build it belongs to (build -> build-win), so parallel builds stay apart.
WIN_BUILD_DIR="${DATABIN_WIN_BUILD_DIR:-${BUILD_DIR}-win}"

# dpkg-dev unpacks the libdeflate source that apt-get source fetches; CLI11 and nlohmann-json are
# header-only and serve the cross build as they are.
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 dpkg-dev
    libcli11-dev nlohmann-json3-dev)
WINE_PACKAGES=(wine64)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

# The only DLLs databin.exe may import: parts of Windows itself.
WINDOWS_SYSTEM_DLLS='^(KERNEL32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|ADVAPI32|USER32|SHELL32|WS2_32|bcrypt|ntdll)\.dll$'

# build_windows DIR: cross-compiles DIR/databin.exe (and the test helper DIR/hold_open.exe),
# statically linked: no DLL but Windows' own needs to travel with it. It inflates with libdeflate,
# built from Debian's source (Debian has no MinGW build of it), and with zlib for the streams
# libdeflate rejects, as the Linux build does.
build_windows() {
    local dir="$1"
    ensure_packages "${WINDOWS_BUILD_PACKAGES[@]}"
    build_windows_libdeflate "$dir/libdeflate"
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DDATABIN_BUILD_TESTS=OFF -DDATABIN_BUILD_TOOLS=OFF -DDATABIN_USE_LIBDEFLATE=ON \
        -DLIBDEFLATE_INCLUDE_DIR="$dir/libdeflate/include" \
        -DLIBDEFLATE_LIBRARY="$dir/libdeflate/lib/libdeflate.a" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    check_system_imports "$dir/databin.exe"
    check_system_imports "$dir/hold_open.exe"
    check_system_imports "$dir/new_console.exe"
    check_system_imports "$dir/lib/databin.dll"
    check_dll_exports "$dir/lib/databin.dll"
}

# check_dll_exports DLL: fails when the DLL exports any name but databin_*.
check_dll_exports() {
    local dll="$1" names others
    names=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')
    others=$(grep -v '^databin_' <<<"$names" || true)
    if [ -z "$names" ] || [ -n "$others" ]; then
        echo "$dll must export databin_* alone; it exports: $names" >&2
        return 1
    fi
}

# run_capi_under_wine HOST_BUILD_DIR: the C interface's test program against databin.dll, on a
# sample archive the host build's generator writes.
run_capi_under_wine() {
    local host_dir="$1" sample="$WIN_BUILD_DIR/capi_sample.databin"
    "$host_dir/tools/make_sample_archive" "$sample" 200 >/dev/null
    echo "The C interface's test program against $WIN_BUILD_DIR/lib/databin.dll under Wine"
    timeout --kill-after=10 300 "$WINE" "$WIN_BUILD_DIR/lib/capi_test.exe" "$sample"
}

# build_windows_libdeflate DIR: DIR/include/libdeflate.h and DIR/lib/libdeflate.a, a static
# MinGW-w64 build of the libdeflate source package of the machine's Debian release, fetched into
# DIR/source/. Both are kept: a later call with the library in place does nothing.
build_windows_libdeflate() {
    local dir="$1"
    [ -f "$dir/lib/libdeflate.a" ] && [ -f "$dir/include/libdeflate.h" ] && return 0
    mkdir -p "$dir/source"
    local source_dir
    source_dir=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libdeflate-*' | sort -V | tail -n 1)
    if [ -z "$source_dir" ]; then
        echo "Fetching Debian's libdeflate source into $dir/source"
        source_dir=$(fetch_debian_source libdeflate "$dir/source")
    fi
    # The library's own sources, compiled as its build compiles them; lib/<arch>/ holds the
    # processor feature detection. Objects go to a fresh folder, the archive is made last, so an
    # interrupted build is redone in full.
    local objects="$dir/objects" file
    rm -rf "$objects" "$dir/lib" "$dir/include"
    mkdir -p "$objects"
    for file in "$source_dir"/lib/*.c "$source_dir"/lib/*/*.c; do
        local name="${file#"$source_dir/lib/"}"
        x86_64-w64-mingw32-gcc-posix -O2 -fomit-frame-pointer -std=c99 -fvisibility=hidden -D_ANSI_SOURCE \
            -I"$source_dir" -c "$file" -o "$objects/${name//\//_}.o"
    done
    mkdir -p "$dir/lib" "$dir/include"
    x86_64-w64-mingw32-ar rcs "$dir/lib/libdeflate.a.part" "$objects"/*.o
    rm -rf "$objects"
    cp "$source_dir/libdeflate.h" "$dir/include/libdeflate.h"
    mv "$dir/lib/libdeflate.a.part" "$dir/lib/libdeflate.a"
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
# hold across processes), and no GUI prompts. WINE_PREFIX_DIR names another prefix, for a test
# that changes the prefix's settings.
with_wine_prefix() {
    ensure_packages "${WINE_PACKAGES[@]}"
    export WINEPREFIX="${WINE_PREFIX_DIR:-$WIN_BUILD_DIR/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
    # A test reads back what a console shows; Wine keeps a console's screen only when it has a
    # display, so a virtual one (Xvfb) is up for the run.
    ensure_packages xvfb
    local display status=0
    display=$(free_x_display)
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    DISPLAY=":$display" LC_ALL=C.UTF-8 with_wine_prefix run_e2e_under_wine \
        "$host_dir/tests/databin_tests" || status=$?
    with_wine_prefix run_capi_under_wine "$host_dir" || status=$?
    kill "$xvfb" 2>/dev/null || true
    return $status
}

free_x_display() {
    local n
    for n in $(seq 90 160); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
    done
    return 1
}

# run_e2e_under_wine TESTS: the end-to-end suites in $JOBS shards side by side (each test has its
# own scratch folder), as one run: each shard's log is printed, and the counts are summed.
run_e2e_under_wine() {
    local tests="$1" status=0 shard pids=() total=0 failed=0 skipped=0 report
    echo "End-to-end tests against $WIN_BUILD_DIR/databin.exe under Wine, in $JOBS shards"
    for ((shard = 0; shard < JOBS; shard++)); do
        report="$WIN_BUILD_DIR/e2e-$shard.xml"
        rm -f "$report"
        GTEST_TOTAL_SHARDS="$JOBS" GTEST_SHARD_INDEX="$shard" \
            DATABIN_TEST_EXE="$WIN_BUILD_DIR/databin.exe" DATABIN_TEST_LAUNCHER="$WINE" DATABIN_TEST_CRLF=1 \
            DATABIN_TEST_HOLD_OPEN="$WIN_BUILD_DIR/hold_open.exe" DATABIN_TEST_NEW_CONSOLE="$WIN_BUILD_DIR/new_console.exe" \
            timeout --kill-after=10 600 "$tests" --gtest_filter='*E2E*' --gtest_brief=1 \
            --gtest_output="xml:$report" >"$WIN_BUILD_DIR/e2e-$shard.log" 2>&1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=$?
    done
    for ((shard = 0; shard < JOBS; shard++)); do
        report="$WIN_BUILD_DIR/e2e-$shard.xml"
        cat "$WIN_BUILD_DIR/e2e-$shard.log"
        [ -f "$report" ] || continue
        total=$((total + $(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$report")))
        failed=$((failed + $(sed -n 's/^<testsuites .* failures="\([0-9]*\)".*/\1/p' "$report")))
        skipped=$((skipped + $(grep -c '<skipped' "$report" || true)))
    done
    echo "wine: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
    [ "$status" -eq 0 ] && [ "$((total - failed - skipped))" -gt 0 ]
}
