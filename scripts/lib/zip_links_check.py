#!/usr/bin/env python3
# Every link (href) and picture (src) of every HTML file under FOLDER, an unpacked zip, resolves
# to a file inside FOLDER: a Windows user opens the pages from the zip, with nothing beside them.
# Links to http(s) and mailto addresses, and to a place in the same page, are left alone. Prints a
# line for each one that does not resolve and exits with 1.
# Usage: zip_links_check.py FOLDER
import html.parser
import os
import posixpath
import sys
import urllib.parse

folder = os.path.realpath(sys.argv[1])
EXTERNAL_SCHEMES = ("http", "https", "mailto")


class References(html.parser.HTMLParser):
    """The href and src values of a page, each with the verb its failure line uses."""

    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.found.append(("shows" if name == "src" else "links to", value))


def resolves(page, value):
    parts = urllib.parse.urlsplit(value)
    if parts.scheme:
        return parts.scheme in EXTERNAL_SCHEMES
    if not parts.path:
        return bool(parts.fragment)  # "#place" in the same page; an empty value leads nowhere
    target = os.path.realpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path)))
    return target.startswith(folder + os.sep) and os.path.isfile(target)


failed = False
for top, _, files in sorted(os.walk(folder)):
    for name in sorted(files):
        if not name.lower().endswith((".html", ".htm")):
            continue
        page = os.path.join(top, name)
        parser = References()
        with open(page, encoding="utf-8", errors="replace") as page_file:
            parser.feed(page_file.read())
        for verb, value in parser.found:
            if not resolves(page, value):
                shown = posixpath.join(*os.path.relpath(page, folder).split(os.sep))
                print("Package check failed: the zip's %s %s %s, which is not in the zip" % (shown, verb, value),
                      file=sys.stderr)
                failed = True
sys.exit(1 if failed else 0)
