#!/usr/bin/env python3
# The Windows zip's web pages: README.html, the start page (packaging/windows-start.md, then
# docs/windows.md: the window first), and docs/NAME.html for every other page of docs/, with the
# pictures of docs/ beside them. The pages link one another as .md files in the repository; here
# each link is turned into the name its target has in the zip, so that every link and picture
# resolves inside the zip. A link to a file the zip does not carry (the READMEs of the checkout,
# whose start page is for building) keeps its text and loses its link.
# Usage: zip_pages.py PROJECT_ROOT ZIP_FOLDER VERSION
import glob
import html
import os
import posixpath
import re
import shutil
import subprocess
import sys

root, out, version = sys.argv[1], sys.argv[2], sys.argv[3]

START_PAGE = "README.html"
START_SOURCES = ["packaging/windows-start.md", "docs/windows.md"]
PAGES = {START_PAGE: START_SOURCES}
for source in sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
    name = "docs/" + os.path.basename(source)
    if name not in START_SOURCES:
        PAGES["docs/" + os.path.basename(source)[:-3] + ".html"] = [name]
PICTURES = ["docs/" + os.path.basename(p) for p in sorted(glob.glob(os.path.join(root, "docs", "*.png")))]

# Repository path -> its name in the zip.
IN_ZIP = {"LICENSE": "LICENSE.txt"}
for page, sources in PAGES.items():
    for source in sources:
        IN_ZIP[source] = page
IN_ZIP.update({picture: picture for picture in PICTURES})


def heading_id(text):
    """The id GitHub gives a heading, so that links to page#heading work alike in the zip."""
    text = re.sub(r"<[^>]+>", "", html.unescape(text)).strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def zip_target(value, source, page):
    """The zip's name for a link `value` in `source`, relative to `page`; None when not carried."""
    if re.match(r"^[a-z][a-z0-9+.-]*:", value) or value.startswith("#"):
        return value
    path, hash_sign, fragment = value.partition("#")
    target = IN_ZIP.get(posixpath.normpath(posixpath.join(posixpath.dirname(source), path)))
    if target is None:
        return None
    return posixpath.relpath(target, posixpath.dirname(page) or ".") + hash_sign + fragment


def page_body(source, page):
    text = open(os.path.join(root, source), encoding="utf-8").read()
    if source == "docs/windows.md":
        text = text.split("\n", 1)[1]  # its title gives way to the start page's own
    body = subprocess.run(["cmark", "--to", "html"], input=text, capture_output=True, text=True, check=True).stdout

    def link(match):
        target = zip_target(html.unescape(match.group(1)), source, page)
        return match.group(2) if target is None else '<a href="%s">%s</a>' % (html.escape(target), match.group(2))

    body = re.sub(r'<a href="([^"]*)">(.*?)</a>', link, body, flags=re.S)

    def picture(match):
        target = zip_target(html.unescape(match.group(1)), source, page)
        if target is None:
            sys.exit("%s shows %s, which the zip does not carry" % (source, match.group(1)))
        return '<img src="%s"' % html.escape(target)

    body = re.sub(r'<img src="([^"]*)"', picture, body)
    return re.sub(r"<h([1-6])>(.*?)</h\1>",
                  lambda m: '<h%s id="%s">%s</h%s>' % (m.group(1), heading_id(m.group(2)), m.group(2), m.group(1)),
                  body)


for page, sources in PAGES.items():
    os.makedirs(os.path.dirname(os.path.join(out, page)), exist_ok=True)
    with open(os.path.join(out, page), "w", encoding="utf-8") as html_file:
        html_file.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>databin %s</title></head><body>\n'
                        % version)
        for source in sources:
            html_file.write(page_body(source, page))
        html_file.write("</body></html>\n")
for picture in PICTURES:
    shutil.copyfile(os.path.join(root, picture), os.path.join(out, picture))
