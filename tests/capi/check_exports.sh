#!/usr/bin/env bash
# check_exports.sh LIBRARY: fails when the shared library exports any symbol but databin_*, so
# that none of the layers linked into it becomes part of its interface by accident.
set -euo pipefail
library=$1
symbols=$(nm -D --defined-only "$library" | awk '{print $3}')
[ -n "$symbols" ] || { echo "$library exports nothing"; exit 1; }
others=$(grep -v '^databin_' <<<"$symbols" || true)
if [ -n "$others" ]; then
    echo "$library exports symbols outside its interface:"
    echo "$others"
    exit 1
fi
echo "$library exports $(wc -l <<<"$symbols") databin_* symbols and nothing else"
