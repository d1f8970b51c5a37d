#!/usr/bin/env python3
"""Walks every page of a web site folder: every href and src must name a
file inside the folder that exists (with its #anchor, when it has one),
and nothing may point outside it (no scheme, no absolute path, no '..').
Prints one line per fault; silent and status 0 when there is none."""
import html.parser
import os
import sys
import urllib.parse


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append(value)
            if name == "id" and value:
                self.ids.add(value)


def main(root):
    root = os.path.realpath(root)
    pages, faults = {}, []
    for dirpath, _, files in os.walk(root):
        for f in files:
            if f.endswith(".html"):
                path = os.path.join(dirpath, f)
                p = Links()
                with open(path, encoding="utf-8") as fh:
                    p.feed(fh.read())
                pages[path] = p
    for path, p in pages.items():
        for link in p.links:
            u = urllib.parse.urlsplit(link)
            if u.scheme or u.netloc or link.startswith("/") or link.startswith("//"):
                faults.append(f"{os.path.relpath(path, root)}: outside the site: {link}")
                continue
            target = path if not u.path else os.path.realpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(u.path)))
            if not target.startswith(root + os.sep):
                faults.append(f"{os.path.relpath(path, root)}: outside the folder: {link}")
            elif not os.path.isfile(target):
                faults.append(f"{os.path.relpath(path, root)}: broken: {link}")
            elif u.fragment and target in pages and u.fragment not in pages[target].ids:
                faults.append(f"{os.path.relpath(path, root)}: no anchor: {link}")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
