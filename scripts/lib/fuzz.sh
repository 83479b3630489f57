# Fuzzing: the libFuzzer build of fuzz/ and bounded runs of its targets. Sourced after common.sh.

FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
FUZZ_BUILD_DIR="${DATABIN_FUZZ_BUILD_DIR:-$BUILD_DIR-fuzz}"
FUZZ_DICT="$PROJECT_ROOT/fuzz/databin.dict"

# build_fuzz DIR: builds the fuzz targets (ASan + UBSan + libFuzzer) and their seed corpora in DIR,
# and nothing else: not the window's model or the benchmark's programs, which no fuzzer runs.
# Optimised as fully as ever, for the runs per second; line tables are all a report needs.
build_fuzz() {
    local dir="$1"
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
        -DDATABIN_FUZZ=ON -DDATABIN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$dir" -j "$JOBS" --target databin_fuzz
}

# fuzz_targets DIR: the names of the targets built in DIR (unpack, list, find, import, cli,
# compact, import_dir, diff, preview): every one that fuzz/CMakeLists.txt builds.
fuzz_targets() {
    local exe
    for exe in "$1"/fuzz/*_fuzzer; do
        [ -x "$exe" ] && basename "$exe" _fuzzer
    done
}

# run_fuzz_target DIR TARGET SECONDS [LIBFUZZER_FLAG...]: fuzzes TARGET for SECONDS on its seeds,
# its regression inputs and the corpus kept in DIR/fuzz/corpus/TARGET (which grows). An input
# that breaks the target is kept in DIR/fuzz/artifacts/ and fails the run. The tool writes
# its files into a scratch folder in memory (/dev/shm) that is removed afterwards.
run_fuzz_target() {
    local dir="$1" target="$2" seconds="$3"
    shift 3
    local corpus="$dir/fuzz/corpus/$target" artifacts="$dir/fuzz/artifacts/$target"
    local regressions="$PROJECT_ROOT/fuzz/regressions/$target"
    local scratch_root=/dev/shm
    [ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root="$dir"
    mkdir -p "$corpus" "$artifacts" "$regressions"
    local scratch status=0
    scratch="$(mktemp -d "$scratch_root/databin-fuzz-run.XXXXXX")"
    # Paths are absolute: the targets run the tool in their own working directory.
    TMPDIR="$scratch" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$dir/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
        -dict="$FUZZ_DICT" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
        "$corpus" "$dir/fuzz/seeds/$target" "$regressions" || status=$?
    rm -rf "$scratch"
    if [ "$status" -ne 0 ]; then
        echo "Fuzz target $target failed; the input is in $artifacts/. Keep it in fuzz/regressions/$target/." >&2
    fi
    return "$status"
}

# fuzz_all DIR SECONDS: runs every target built in DIR for SECONDS, all side by side (the run
# takes SECONDS, not SECONDS per target), and prints each one's executions.
fuzz_all() {
    local dir="$1" seconds="$2" target i failed=0 pids=() targets=()
    for target in $(fuzz_targets "$dir"); do
        run_fuzz_target "$dir" "$target" "$seconds" 2>"$dir/fuzz/$target.log" &
        pids+=($!)
        targets+=("$target")
    done
    echo "Fuzzing ${targets[*]} for ${seconds}s"
    for i in "${!pids[@]}"; do
        target="${targets[$i]}"
        if wait "${pids[$i]}"; then
            echo "  $target: $(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz/$target.log") runs," \
                "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz/$target.log")/s"
        else
            tail -n 60 "$dir/fuzz/$target.log" >&2
            failed=1
        fi
    done
    return "$failed"
}

# fuzz_coverage DIR: line coverage of src/databin/ reached by replaying every target's corpus,
# seeds and regression inputs once, measured in a build with clang's source coverage
# (DIR/coverage) instead of the sanitizers.
fuzz_coverage() {
    local dir="$1" cov="$1/coverage" target profiles=() objects=()
    cmake -S "$PROJECT_ROOT" -B "$cov" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
        -DDATABIN_FUZZ=ON -DDATABIN_BUILD_TESTS=OFF -DDATABIN_FUZZ_SANITIZERS= \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
        -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
    cmake --build "$cov" -j "$JOBS" >/dev/null
    rm -f "$cov"/*.profraw
    for target in $(fuzz_targets "$cov"); do
        local scratch
        scratch="$(mktemp -d /dev/shm/databin-fuzz-cov.XXXXXX)"
        mkdir -p "$dir/fuzz/corpus/$target"
        TMPDIR="$scratch" LLVM_PROFILE_FILE="$cov/$target.profraw" "$cov/fuzz/${target}_fuzzer" -runs=0 \
            "$dir/fuzz/corpus/$target" "$dir/fuzz/seeds/$target" "$PROJECT_ROOT/fuzz/regressions/$target" 2>/dev/null
        rm -rf "$scratch"
        profiles+=("$cov/$target.profraw")
        objects+=(-object "$cov/fuzz/${target}_fuzzer")
    done
    llvm-profdata-14 merge -sparse "${profiles[@]}" -o "$cov/fuzz.profdata"
    echo "Per target:"
    for target in $(fuzz_targets "$cov"); do
        llvm-profdata-14 merge -sparse "$cov/$target.profraw" -o "$cov/$target.profdata"
        printf '  %-10s ' "$target"
        llvm-cov-14 report "$cov/fuzz/${target}_fuzzer" -instr-profile="$cov/$target.profdata" \
            "$PROJECT_ROOT/src/databin/" | tail -n 1
    done
    echo "All targets together:"
    llvm-cov-14 report "${objects[@]:1}" -instr-profile="$cov/fuzz.profdata" "$PROJECT_ROOT/src/databin/"
}
