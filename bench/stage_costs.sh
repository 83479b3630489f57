#!/usr/bin/env bash
# stage_costs.sh BUILD_DIR CORPUS_FOLDER [ROUNDS]: the unpack's stages measured apart, for the
# scaling model in bench/README.md. For one corpus made by make_bench_corpus (archive.databin,
# entries.tsv), prints the median wall seconds of:
#   read     cat of the archive, from the page cache as the unpack reads it
#   decode   libdeflate decoding every compressed entry in memory, on one thread (pure_decode's
#            own clock, which leaves its reading of the archive out)
#   create   creating as many empty files as the archive has entries, in one folder
#   write    cp -r of the unpacked tree (create and write), by one process and by two at once
#            (each copying half the files), to see whether the file system takes files faster
#            from two writers
#   verify   databin ngpcVerify (read + decode) with DATABIN_THREADS=1 and 2
#   unpack   databin ngpcUnpack (everything) with DATABIN_THREADS=1 and 2
set -euo pipefail
build="$(cd "$1" && pwd)" corpus="$(cd "$2" && pwd)" rounds="${3:-5}"
databin="$build/databin"
archive="$corpus/archive.databin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$databin" ngpcUnpack "$archive" >/dev/null
mv _outData tree
entries=$(ls tree | wc -l)
ls tree | sort > names
split -n l/2 names half.

seconds() {  # seconds COMMAND...: wall seconds of one run
    local start end
    if [ "$1" = decode ]; then  # pure_decode times the decoding alone and says so
        "$build/bench/pure_decode" "$archive" "$corpus/entries.tsv" | tr ' ' '\n' | sed -n 's/^seconds=//p'
        return
    fi
    sync
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
clean() { rm -rf out out1 out2 _outData; }
create_files() { mkdir out && (cd out && xargs touch < ../names); }
copy_half() { mkdir -p "$1" && (cd tree && xargs cp -t "../$1" < "../$2"); }
two_copiers() { copy_half out1 half.aa & copy_half out2 half.ab & wait; }

declare -A runs=(
    [read]="cat $archive"
    [decode]="decode"
    [create]="create_files"
    [write, one process]="cp -r tree out"
    [write, two processes]="two_copiers"
    [verify, 1 thread]="env DATABIN_THREADS=1 $databin ngpcVerify $archive"
    [verify, 2 threads]="env DATABIN_THREADS=2 $databin ngpcVerify $archive"
    [unpack, 1 thread]="env DATABIN_THREADS=1 $databin ngpcUnpack $archive"
    [unpack, 2 threads]="env DATABIN_THREADS=2 $databin ngpcUnpack $archive"
)
declare -A times
for ((r = 0; r < rounds; r++)); do
    for stage in "${!runs[@]}"; do
        clean
        times[$stage]+="$(seconds ${runs[$stage]}) "
    done
done
echo "| stage ($entries entries) | wall s, median of $rounds |"
echo "|---|---|"
for stage in read decode create "write, one process" "write, two processes" "verify, 1 thread" \
             "verify, 2 threads" "unpack, 1 thread" "unpack, 2 threads"; do
    printf '| %s | %.3f |\n' "$stage" "$(tr ' ' '\n' <<<"${times[$stage]}" | grep . | median)"
done
