#!/usr/bin/env python3
"""Writes the Debian changelog from CHANGELOG.md: one entry per "## X.Y.Z (YYYY-MM-DD)" heading,
its "- " items (with their indented continuation lines) as the entry's items.

Usage: changelog-from-markdown.py CHANGELOG.md "Name <address>" > debian/changelog
"""
import datetime
import re
import sys
import textwrap


def entries(text):
    version = None
    for line in text.splitlines():
        heading = re.match(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$", line)
        if heading:
            version = {"version": heading.group(1), "date": heading.group(2), "items": []}
            yield version
        elif version is not None and line.startswith("- "):
            version["items"].append(line[2:].strip())
        elif version is not None and line.startswith("  ") and line.strip() and version["items"]:
            version["items"][-1] += " " + line.strip()


def main():
    source, maintainer = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        found = list(entries(f.read()))
    if not found:
        sys.exit(f"{source}: no '## X.Y.Z (YYYY-MM-DD)' heading")
    out = []
    for entry in found:
        if not entry["items"]:
            sys.exit(f"{source}: version {entry['version']} lists nothing")
        out.append(f"quorvelan ({entry['version']}) unstable; urgency=medium\n\n")
        for item in entry["items"]:
            plain = item.replace("`", "")  # Markdown code marks mean nothing in a plain-text changelog
            out.append(textwrap.fill(plain, width=78, initial_indent="  * ", subsequent_indent="    ",
                                     break_on_hyphens=False) + "\n")
        day = datetime.datetime.strptime(entry["date"], "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        out.append(f"\n -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n")
    sys.stdout.write("".join(out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
