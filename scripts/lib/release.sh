# The release packages, built from the host and Windows builds into dist/, and checked as a user
# would use them. Sourced by scripts/release and scripts/test, after common.sh and windows.sh.

DIST_DIR="${DATABIN_DIST_DIR:-$PROJECT_ROOT/dist}"
# cmark turns the docs pages into HTML for Windows users, and python3 points their links at the
# zip's files and checks them; dpkg-dev's dpkg-shlibdeps declares the .deb's dependencies; zip
# makes the Windows archive; man-db renders the manual page.
RELEASE_PACKAGES=(cmark python3 zip unzip dpkg-dev man-db)

# The version the tool prints, which CMake's project version sets.
release_version() {
    "$BUILD_DIR/databin" --version | sed -n 's/^databin //p'
}

# Text for Windows' own editors: CR LF line ends.
crlf() { sed 's/$/\r/' "$1" >"$2"; }

# build_packages: dist/databin-VERSION-windows-x64.zip, dist/databin_VERSION_amd64.deb,
# dist/databin-VERSION-linux-x86_64.tar.gz and dist/SHA256SUMS, from $BUILD_DIR and $WIN_BUILD_DIR
# (both built first).
build_packages() {
    ensure_packages "${RELEASE_PACKAGES[@]}"
    local version stage
    version=$(release_version)
    rm -rf "$DIST_DIR"
    mkdir -p "$DIST_DIR"
    stage=$(mktemp -d)

    (cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
    cp "$BUILD_DIR/packages/databin_${version}_amd64.deb" "$DIST_DIR/"

    local linux="$stage/databin-$version-linux-x86_64"
    mkdir -p "$linux"
    install -m 755 -s "$BUILD_DIR/databin" "$linux/databin"
    cp "$BUILD_DIR/databin.1" "$PROJECT_ROOT/README.md" "$PROJECT_ROOT/LICENSE" "$linux/"
    mkdir "$linux/docs"
    cp "$PROJECT_ROOT"/docs/*.md "$PROJECT_ROOT"/docs/*.png "$linux/docs/"
    tar -C "$stage" --owner=0 --group=0 -czf "$DIST_DIR/databin-$version-linux-x86_64.tar.gz" "$(basename "$linux")"

    # The Windows programs: the console tool, and beside it any other program the Windows
    # build makes for users (add it to this list).
    local windows_programs=(databin.exe databin-gui.exe)
    local windows="$stage/databin-$version-windows-x64" program
    mkdir -p "$windows"
    for program in "${windows_programs[@]}"; do cp "$WIN_BUILD_DIR/$program" "$windows/"; done
    # README.html leads with the window, then drag and drop, then the console; docs/ holds the
    # other pages and their pictures.
    python3 "$PROJECT_ROOT/scripts/lib/zip_pages.py" "$PROJECT_ROOT" "$windows" "$version"
    # The Python package with databin.dll inside it, ready to copy beside a script or an add-on.
    cp -r "$WIN_BUILD_DIR/python" "$windows/python"
    crlf "$PROJECT_ROOT/LICENSE" "$windows/LICENSE.txt"
    crlf "$PROJECT_ROOT/packaging/how-to-start.txt" "$windows/HOW-TO-START.txt"
    (cd "$stage" && zip -qrX "$DIST_DIR/databin-$version-windows-x64.zip" "$(basename "$windows")")

    (cd "$DIST_DIR" && sha256sum ./*.zip ./*.deb ./*.tar.gz | sed 's| \./| |' >SHA256SUMS)
    rm -rf "$stage"
    ls -l "$DIST_DIR"
}

# package_check WHAT COMMAND...: runs COMMAND; when it fails, says which check failed.
package_check() {
    local what="$1"
    shift
    "$@" || { echo "Package check failed: $what" >&2; return 1; }
}

# printed_is WORDS EXPECTED COMMAND...: COMMAND prints EXPECTED (carriage returns aside); otherwise
# says what it printed instead.
printed_is() {
    local what="$1" expected="$2" printed
    shift 2
    printed=$("$@" | tr -d '\r') || true
    [ "$printed" = "$expected" ] && return 0
    echo "Package check failed: $what printed \"$printed\", not \"$expected\"" >&2
    return 1
}

# check_packages: each package used as a user would: the .deb unpacked into a scratch root and its
# databin unpacking the sample archive, its manual page rendered by man, its library, header,
# pkg-config and CMake files there and its Python package importing its library; the tar's binary run; the
# zip unpacked, every link and picture of its web pages found in it, and its .exe run under Wine;
# the sums checked. Each failing check says what failed.
check_packages() {
    local version root sample
    version=$(release_version)
    root=$(mktemp -d)
    # Wine, if the machine lacks it, is installed now: the installer's line is no part of what the
    # .exe prints below.
    ensure_packages "${WINE_PACKAGES[@]}"
    package_check "the sums in SHA256SUMS" eval '(cd "$DIST_DIR" && sha256sum --quiet -c SHA256SUMS)'

    package_check "the .deb's dependency on zlib1g" \
        eval 'dpkg-deb -f "$DIST_DIR/databin_${version}_amd64.deb" Depends | grep -q zlib1g'
    package_check "unpacking the .deb" dpkg -x "$DIST_DIR/databin_${version}_amd64.deb" "$root/deb"
    sample="$root/sample.databin"
    "$BUILD_DIR/tools/make_sample_archive" "$sample" >/dev/null
    mkdir -p "$root/packaged" "$root/built"
    package_check "the .deb's databin unpacking the sample archive" \
        eval '(cd "$root/packaged" && "$root/deb/usr/bin/databin" unpack "$sample" >/dev/null)'
    (cd "$root/built" && "$BUILD_DIR/databin" unpack "$sample" >/dev/null)
    package_check "the .deb's databin unpacking what the build unpacks" \
        eval '[ -n "$(ls "$root/packaged/_outData")" ] && diff -r "$root/packaged/_outData" "$root/built/_outData"'
    package_check "the .deb's manual page" \
        eval 'MANWIDTH=80 man -l "$root/deb/usr/share/man/man1/databin.1.gz" 2>/dev/null | grep -q "databin - unpack"'
    package_check "the .deb's copyright file" test -f "$root/deb/usr/share/doc/databin/copyright"
    local library
    library=$(find "$root/deb/usr/lib" -name libdatabin.so.1 | head -n 1)
    package_check "the .deb's libdatabin.so.1" test -n "$library"
    for file in include/databin.h "lib/python3/dist-packages/databin/__init__.py"; do
        package_check "the .deb's $file" test -f "$root/deb/usr/$file"
    done
    package_check "the .deb's databin.pc and CMake package" \
        eval '[ -n "$(find "$root/deb/usr/lib" -name databin.pc)" ] && [ -n "$(find "$root/deb/usr/lib" -name databinConfig.cmake)" ]'
    printed_is "the .deb's Python package" "$version" env PYTHONPATH="$root/deb/usr/lib/python3/dist-packages" \
        DATABIN_LIBRARY="$library" python3 -c 'import databin; print(databin.__version__)'

    tar -C "$root" -xzf "$DIST_DIR/databin-$version-linux-x86_64.tar.gz"
    printed_is "the tar's databin --version" "databin $version" "$root/databin-$version-linux-x86_64/databin" --version
    package_check "the tar's LICENSE" test -f "$root/databin-$version-linux-x86_64/LICENSE"

    (cd "$root" && unzip -q "$DIST_DIR/databin-$version-windows-x64.zip")
    local windows="$root/databin-$version-windows-x64" file
    for file in README.html LICENSE.txt HOW-TO-START.txt databin-gui.exe python/databin/__init__.py python/databin/databin.dll; do
        package_check "the zip's $file" test -f "$windows/$file"
    done
    python3 "$PROJECT_ROOT/scripts/lib/zip_links_check.py" "$windows" || return 1
    printed_is "the zip's databin.exe --version under Wine" "databin $version" \
        with_wine_prefix "$WINE" "$windows/databin.exe" --version
    rm -rf "$root"
    echo "Packages checked: the .deb, the tar and the zip of $version"
}
