# The layers of src/, as src/README.md draws them: each folder may include only the folders
# listed for it (and the standard and third-party headers). Sourced after common.sh.

# check_layers: fails, naming each include that goes against the layers.
check_layers() {
    local -A allowed=(
        [src/platform]="platform"
        [src/databin/base]="databin/base"
        [src/databin/format]="platform databin/base databin/format"
        [src/databin/store]="platform databin/base databin/format databin/store"
        [src/databin/read]="platform databin/base databin/format databin/store databin/read"
        [src/databin/write]="platform databin/base databin/format databin/store databin/write"
        [src/render]="databin/base databin/format databin/store databin/read databin/write render"
        [src/cli]="platform databin/base databin/format databin/store databin/read databin/write render cli"
        [src/gui/model]="platform databin/base databin/format databin/store databin/read databin/write render gui/model"
        [src/capi]="platform databin/base databin/format databin/store databin/read databin/write render capi databin.h"
    )
    local folder file line included prefix ok wrong=()
    for folder in "${!allowed[@]}"; do
        for file in "$PROJECT_ROOT/$folder"/*.h "$PROJECT_ROOT/$folder"/*.cpp; do
            [ -f "$file" ] || continue
            while IFS= read -r line; do
                included="${line#*\"}"
                included="${included%\"*}"
                ok=0
                for prefix in ${allowed[$folder]}; do
                    [[ "$included" == "$prefix"/* || "$included" == "$prefix" ]] && ok=1
                done
                [ "$ok" = 1 ] || wrong+=("${file#"$PROJECT_ROOT/"}: $included")
            done < <(grep -E '^#include "' "$file" || true)
        done
    done
    if [ ${#wrong[@]} -ne 0 ]; then
        printf 'include against the layers (see src/README.md): %s\n' "${wrong[@]}" >&2
        return 1
    fi
    echo "Layers: every include of src/ keeps to its layer"
}
