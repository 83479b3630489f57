#!/usr/bin/env bash
# check_packages against packages made here in a moment, on a machine that installs Wine only when
# first asked (as a fresh one does): the installer's line must not spoil the version the .exe
# prints, and a broken package must fail with a line that names the check (for the zip's web
# pages, the link that leads nowhere).
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
source "$PROJECT_ROOT/scripts/lib/windows.sh"
source "$PROJECT_ROOT/scripts/lib/release.sh"

installed=()
ensure_packages() {
    local pkg
    for pkg in "$@"; do
        [[ " ${installed[*]} " == *" $pkg "* ]] && continue
        echo "Installing $pkg"
        installed+=("$pkg")
    done
}
with_wine_prefix() {
    ensure_packages "${WINE_PACKAGES[@]}"
    "$@"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=9.8.7
BUILD_DIR="$work/build" DIST_DIR="$work/dist" WINE="$work/wine"
mkdir -p "$BUILD_DIR/tools" "$DIST_DIR"
# The programs: each prints its version; an unpack writes one file.
printf '#!/bin/sh\n[ "$1" = --version ] && echo "databin %s" && exit 0\nmkdir -p _outData && echo x >_outData/0000.dat\n' \
    "$version" >"$BUILD_DIR/databin"
printf '#!/bin/sh\necho archive >"$1"\n' >"$BUILD_DIR/tools/make_sample_archive"
printf '#!/bin/sh\nprintf "databin %s\\r\\n"\n' "$version" >"$WINE"
chmod +x "$BUILD_DIR/databin" "$BUILD_DIR/tools/make_sample_archive" "$WINE"

make_packages() {
    local deb="$work/deb" tar="$work/databin-$version-linux-x86_64" zip="$work/databin-$version-windows-x64"
    rm -rf "$deb" "$tar" "$zip" "$DIST_DIR"/*
    mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/databin" "$tar" "$zip/docs"
    printf 'Package: databin\nVersion: %s\nArchitecture: amd64\nMaintainer: x <x@example.org>\nDepends: zlib1g\nDescription: d\n' \
        "$version" >"$deb/DEBIAN/control"
    cp "$BUILD_DIR/databin" "$deb/usr/bin/" && cp "$BUILD_DIR/databin" "$tar/"
    printf '.TH DATABIN 1\n.SH NAME\ndatabin \\- unpack\n' | gzip >"$deb/usr/share/man/man1/databin.1.gz"
    touch "$deb/usr/share/doc/databin/copyright" "$tar/LICENSE"
    # The library's files, and a Python package that gives its version without loading anything.
    local lib="$deb/usr/lib/x86_64-linux-gnu" python="$deb/usr/lib/python3/dist-packages/databin"
    mkdir -p "$lib/pkgconfig" "$lib/cmake/databin" "$deb/usr/include" "$python"
    touch "$lib/libdatabin.so.1" "$lib/pkgconfig/databin.pc" "$lib/cmake/databin/databinConfig.cmake" \
        "$deb/usr/include/databin.h"
    printf '__version__ = "%s"\n' "$version" >"$python/__init__.py"
    mkdir -p "$zip/python/databin"
    touch "$zip/python/databin/__init__.py" "$zip/python/databin/databin.dll"
    touch "$zip/LICENSE.txt" "$zip/HOW-TO-START.txt" "$zip/databin.exe" "$zip/databin-gui.exe" "$zip/docs/databin-gui.png"
    # The start page's links: another page, a place in it, a picture, the licence, the web.
    printf '<a href="docs/commands.html#kinds">k</a><img src="docs/databin-gui.png"><a href="LICENSE.txt">l</a>
<a href="#top">t</a><a href="https://example.org/">w</a>\n' >"$zip/README.html"
    printf '<a href="../README.html">start</a>\n' >"$zip/docs/commands.html"
    rm -f "${@/#/$zip/}"  # the files named are left out of the zip
    dpkg-deb -Zgzip --build "$deb" "$DIST_DIR/databin_${version}_amd64.deb" >/dev/null
    tar -C "$work" -czf "$DIST_DIR/databin-$version-linux-x86_64.tar.gz" "$(basename "$tar")"
    (cd "$work" && zip -qr "$DIST_DIR/databin-$version-windows-x64.zip" "$(basename "$zip")")
    (cd "$DIST_DIR" && sha256sum ./*.zip ./*.deb ./*.tar.gz | sed 's| \./| |' >SHA256SUMS)
}

# Runs check_packages as scripts/release does, where a failing command ends it; sets `status` and
# `output`.
run_checks() {
    set +e
    (set -e; check_packages) >"$work/output" 2>&1
    status=$?
    set -e
    output=$(cat "$work/output")
}

failed=0
expect() {
    if [ "$1" != "$2" ]; then
        printf 'expected: %s\nbut got:  %s\n' "$2" "$1" >&2
        failed=1
    fi
}

make_packages
run_checks
expect "$status" 0
expect "$(tail -n 1 <<<"$output")" "Packages checked: the .deb, the tar and the zip of $version"

make_packages LICENSE.txt
run_checks
expect "$status" 1
expect "$(tail -n 1 <<<"$output")" "Package check failed: the zip's LICENSE.txt"

make_packages docs/databin-gui.png
run_checks
expect "$status" 1
expect "$(tail -n 1 <<<"$output")" \
    "Package check failed: the zip's README.html shows docs/databin-gui.png, which is not in the zip"

printf '#!/bin/sh\nprintf "databin 0.0.1\\r\\n"\n' >"$WINE"
make_packages
run_checks
expect "$status" 1
expect "$(tail -n 1 <<<"$output")" \
    "Package check failed: the zip's databin.exe --version under Wine printed \"databin 0.0.1\", not \"databin $version\""

[ "$failed" = 0 ] && echo "release checks: 4 passed, 0 failed"
exit "$failed"
