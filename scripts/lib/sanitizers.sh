# The tests once more under sanitizers: the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded commands' tests with ThreadSanitizer. Sourced after common.sh.

SANITIZER_BUILD_DIR="${DATABIN_SANITIZER_BUILD_DIR:-$BUILD_DIR-asan}"
SANITIZER_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# ASan reserves terabytes of address space up front, so the tests that cap the address space
# (RLIMIT_AS; suites named *MemoryLimit) cannot run under it. The C interface's tests (a C program
# and Python over the shared library) run against the Release build only: this tree builds the
# tool and its tests.
SANITIZER_EXCLUDED_TESTS='MemoryLimit\.|^capi_|^python_package$'

# Optimised enough for the tests to run at a fair speed, with line tables only: a report names
# the function, file and line of every frame, and the build costs about half of -O2 -g's.
SANITIZER_OPTIMIZATION="-O1 -g1 -DNDEBUG"

# build_instrumented DIR FLAGS TEST_FILES [CMAKE_ARG... --] TARGET...: configures DIR with FLAGS
# for compiling and linking, its test program made of TEST_FILES only (paths under tests/, ';'
# between; empty for all), and any further CMake arguments up to "--", and builds the targets.
build_instrumented() {
    local dir="$1" flags="$2" test_files="$3" configure=()
    shift 3
    if [[ " $* " == *" -- "* ]]; then
        while [ "$1" != -- ]; do
            configure+=("$1")
            shift
        done
        shift
    fi
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$SANITIZER_OPTIMIZATION" \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DDATABIN_TEST_FILES="$test_files" \
        "${configure[@]}" >/dev/null
    cmake --build "$dir" -j "$JOBS" --target "$@"
}

# build_sanitized DIR: with ASan and UBSan in DIR, what the whole test suite runs (the tool, its
# tests and the benchmark's corpus maker) and the libFuzzer targets with their seeds. Built by
# clang, so that the fuzz targets link the library objects the tests use instead of building them
# again: those are instrumented for the fuzzer as well, which the tests never notice (the
# sanitizer runtime gives the coverage hooks that libFuzzer would fill).
build_sanitized() {
    build_instrumented "$1" "$SANITIZER_FLAGS" "" -DCMAKE_CXX_COMPILER=clang++-14 -DDATABIN_FUZZ=ON -- \
        databin databin_tests make_bench_corpus databin_fuzz
}

# test_sanitized DIR: runs every test of the sanitized build in DIR. UBSan aborts on its first
# finding and ASan also reports leaks; the end-to-end tests' child processes inherit both. An
# allocation that cannot be had returns null, as it does without ASan, for the tool to handle.
test_sanitized() {
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1" \
        UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1" \
        ctest --test-dir "$1" --output-on-failure -j "$JOBS" -E "$SANITIZER_EXCLUDED_TESTS"
}

# The tool once more, built with ThreadSanitizer, for the end-to-end tests of the commands that
# read and decode entries on several threads.
THREAD_SANITIZER_BUILD_DIR="${DATABIN_TSAN_BUILD_DIR:-$BUILD_DIR-tsan}"
THREAD_SANITIZER_FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
THREADED_SUITES='UnpackE2E|ExtractE2E|VerifyE2E|ImportDirE2E|OrderedWork|ThreadedWalk|CloserPool|UnpackOutput'
THREADED_TESTS="^($THREADED_SUITES)\\."

# threaded_test_files: the test files (paths under tests/) that hold a threaded suite, ';' between.
threaded_test_files() {
    (cd "$PROJECT_ROOT/tests" && grep -rlE "^TEST(_F|_P)?\(($THREADED_SUITES)," --include='*_test.cpp' . | sed 's|^\./||' |
        sort | paste -sd ';')
}

# build_thread_sanitized DIR: the tool and the test files that hold the threaded suites, with TSan in DIR.
build_thread_sanitized() {
    build_instrumented "$1" "$THREAD_SANITIZER_FLAGS" "$(threaded_test_files)" databin databin_tests
}

# test_thread_sanitized DIR: runs the threaded commands' tests with four threads whatever the
# machine has, so that workers and the in-order writer really interleave; a race fails the run.
# Threads still running when a test ends a child at once, as a kill would, are no leak.
test_thread_sanitized() {
    DATABIN_THREADS=4 TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:report_thread_leaks=0" \
        ctest --test-dir "$1" --output-on-failure -j "$JOBS" -R "$THREADED_TESTS"
}
