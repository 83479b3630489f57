# Fetching a Debian source package from the machine's own package sources, with apt-get source,
# without changing the machine's apt configuration. Sourced after common.sh.

# fetch_debian_source PACKAGE DIR: unpacks the newest source of PACKAGE that the machine's package
# sources offer into DIR/PACKAGE-VERSION/ (with Debian's patches applied) and prints that folder.
# The source indexes go into DIR/apt-state/, through a private list of deb-src entries built from
# the machine's own entries; the machine's lists and configuration are left as they are.
fetch_debian_source() {
    local package="$1" dir="$2"
    local state="$dir/apt-state"
    rm -rf "$state"
    mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache"
    write_deb_src_lists "$state/sources.list.d"
    # APT::Sandbox::User: the download goes to a folder of the caller's, which apt's own
    # unprivileged user may not reach; the files are checked against the signed indexes anyway.
    local apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$state/sources.list.d"
        -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=root")
    # A source that publishes binary packages only makes the update fail; the others are enough.
    apt-get "${apt_options[@]}" -qq update >&2 ||
        echo "Some of the package sources have no source packages; going on with the others" >&2
    (cd "$dir" && apt-get "${apt_options[@]}" -qq source "$package" >&2)
    rm -rf "$state"
    local unpacked
    unpacked=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | sort -V | tail -n 1)
    [ -n "$unpacked" ] || { echo "apt-get source $package unpacked nothing in $dir" >&2; return 1; }
    echo "$unpacked"
}

# write_deb_src_lists DIR: writes DIR/deb-src.list and DIR/deb-src.sources, the machine's binary
# package entries (one-line and deb822 format) turned into source entries: same URIs, suites,
# components and options.
write_deb_src_lists() {
    local dir="$1" list="" parts=""
    eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
    local one_line=() deb822=()
    [ -f "$list" ] && one_line+=("$list")
    local file
    for file in "$parts"*.list; do [ -f "$file" ] && one_line+=("$file"); done
    for file in "$parts"*.sources; do [ -f "$file" ] && deb822+=("$file"); done
    : >"$dir/deb-src.list"
    : >"$dir/deb-src.sources"
    # One-line format: "deb [options] URI SUITE COMPONENT..." becomes "deb-src ...".
    [ ${#one_line[@]} -eq 0 ] || sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "${one_line[@]}" >"$dir/deb-src.list"
    # deb822: every stanza whose Types holds "deb" is kept whole, with Types: deb-src (stanzas of
    # source entries only are left out, as their binary twins already give them).
    [ ${#deb822[@]} -eq 0 ] || awk 'BEGIN { RS = ""; ORS = "\n\n" }
        {
            lineCount = split($0, lines, "\n"); binary = 0; stanza = ""
            for (i = 1; i <= lineCount; i++) {
                if (tolower(lines[i]) ~ /^types:/) {
                    if (lines[i] ~ /[:[:space:]]deb([[:space:]]|$)/) binary = 1
                    lines[i] = "Types: deb-src"
                }
                stanza = stanza lines[i] "\n"
            }
            if (binary) print stanza
        }' "${deb822[@]}" >"$dir/deb-src.sources"
}
