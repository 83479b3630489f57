# Static analysis of src/: cppcheck, and clang-tidy with the checks listed in .clang-tidy; and
# every C++ source of the project formatted as .clang-format says.
# Any finding fails the run. Sourced after common.sh.

STATIC_ANALYSIS_PACKAGES=(cppcheck clang-tidy clang-tidy-14 clang-format-14)
TIDY_BUILD_DIR="${DATABIN_TIDY_BUILD_DIR:-$BUILD_DIR-tidy}"

run_cppcheck() {
    # Every platform's file layer is checked, whatever this machine builds.
    cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --error-exitcode=1 --quiet \
        --suppress=missingIncludeSystem -I "$PROJECT_ROOT/src" "$PROJECT_ROOT/src"
}

# run_clang_tidy DIR: configures DIR only for its compile_commands.json, each file of src/ on its
# own (no unity batches, which would hide them), and runs clang-tidy on every source file of src/
# it lists. Prints the findings only when there are some.
run_clang_tidy() {
    local dir="$1" log
    cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDATABIN_BUILD_TESTS=OFF \
        -DDATABIN_BUILD_TOOLS=OFF -DDATABIN_UNITY_BUILD=OFF >/dev/null
    log="$dir/clang-tidy.log"
    if ! run-clang-tidy-14 -p "$dir" -quiet -j "$JOBS" "$PROJECT_ROOT/src/" >"$log" 2>&1; then
        grep -v -E '^(clang-tidy-14 |[0-9]+ warnings? generated)' "$log" >&2
        echo "clang-tidy found the faults above (full log: $log)" >&2
        return 1
    fi
}

# run_format_check: fails, naming the files, when a tracked C++ source differs from what
# clang-format makes of it.
run_format_check() {
    local file unformatted=()
    while IFS= read -r -d '' file; do
        clang-format-14 --dry-run -Werror "$PROJECT_ROOT/$file" >/dev/null 2>&1 || unformatted+=("$file")
    done < <(git -C "$PROJECT_ROOT" ls-files -z '*.cpp' '*.h')
    if [ ${#unformatted[@]} -ne 0 ]; then
        printf 'not formatted as .clang-format says (clang-format-14 -i FILE): %s\n' "${unformatted[@]}" >&2
        return 1
    fi
}
