#!/usr/bin/python3
"""Writes the AppStream metadata from its template: each @NAME@ from a NAME=VALUE argument, and
@RELEASES@ from CHANGES.txt, the one history of the game, so that the software centre's release
notes are the archive's. The same inputs give the same bytes.
    write-metainfo.py TEMPLATE CHANGES VERSION OUTPUT [NAME=VALUE ...]
Fails when VERSION, the project's version, is not the newest release in CHANGES.txt, when an
argument fills no placeholder or a placeholder is left unfilled.

CHANGES.txt holds, after its title, one section per release:
    1.0, released 2026-12-19
    ------------------------
    A paragraph, on one line or more.

    - A list item, its further lines indented by two spaces.
"""
import datetime
import re
import sys
from xml.sax.saxutils import escape, quoteattr

HEADING = re.compile(r"^(\S+), released (\d{4}-\d{2}-\d{2})$")
PLACEHOLDER = re.compile(r"@([A-Z_]+)@")


class InputError(Exception):
    pass


def parse_changes(text):
    """The releases as (version, date, blocks); a block is ("p", text) or ("ul", [item, ...])."""
    lines = text.splitlines()
    releases = []
    index = 0
    while index < len(lines):
        heading = HEADING.match(lines[index])
        if not heading:
            index += 1
            continue
        rule = lines[index + 1] if index + 1 < len(lines) else ""
        if rule != "-" * len(lines[index]):
            raise InputError(f"line {index + 2}: the heading {lines[index]!r} is not underlined by as many '-'")
        version, date = heading.groups()
        try:
            datetime.date.fromisoformat(date)
        except ValueError:
            raise InputError(f"line {index + 1}: {date} is not a date") from None
        index += 2
        body = []
        while index < len(lines) and not HEADING.match(lines[index]):
            body.append(lines[index])
            index += 1
        blocks = parse_blocks(body)
        if not blocks:
            raise InputError(f"release {version} says nothing")
        releases.append((version, date, blocks))
    if not releases:
        raise InputError("no release headings ('VERSION, released YYYY-MM-DD')")
    return releases


def parse_blocks(body):
    blocks = []
    for line in body:
        if not line.strip():
            if blocks and blocks[-1][0] == "p":
                blocks.append(("break", None))
            continue
        if line.startswith("- "):
            if not blocks or blocks[-1][0] != "ul":
                blocks.append(("ul", []))
            blocks[-1][1].append(line[2:].strip())
        elif line.startswith("  ") and blocks and blocks[-1][0] == "ul":
            blocks[-1][1][-1] += " " + line.strip()
        elif blocks and blocks[-1][0] == "p":
            blocks[-1] = ("p", blocks[-1][1] + " " + line.strip())
        else:
            blocks.append(("p", line.strip()))
    return [block for block in blocks if block[0] != "break"]


def releases_xml(releases):
    out = []
    for version, date, blocks in sorted(releases, key=lambda release: release[1], reverse=True):
        out.append(f"    <release version={quoteattr(version)} date={quoteattr(date)}>")
        out.append("      <description>")
        for kind, content in blocks:
            if kind == "p":
                out.append(f"        <p>{escape(content)}</p>")
            else:
                out.append("        <ul>")
                out.extend(f"          <li>{escape(item)}</li>" for item in content)
                out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    return "\n".join(out)


def fill(template, values):
    used = set()

    def replace(match):
        name = match.group(1)
        if name not in values:
            raise InputError(f"the template's @{name}@ has no value")
        used.add(name)
        return values[name]

    filled = PLACEHOLDER.sub(replace, template)
    unused = sorted(set(values) - used)
    if unused:
        raise InputError(f"no placeholder for {', '.join(unused)}")
    return filled


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    template_path, changes_path, version, output_path = argv[1:5]
    values = {}
    for argument in argv[5:]:
        name, equals, value = argument.partition("=")
        if not equals or not re.fullmatch(r"[A-Z_]+", name):
            print(f"write-metainfo: {argument!r} is not NAME=VALUE", file=sys.stderr)
            return 2
        values[name] = escape(value)
    try:
        with open(changes_path, encoding="utf-8") as file:
            releases = parse_changes(file.read())
        newest = max(releases, key=lambda release: release[1])
        if newest[0] != version:
            raise InputError(f"the newest release is {newest[0]}, the project's version is {version}")
    except InputError as error:
        print(f"write-metainfo: {changes_path}: {error}", file=sys.stderr)
        return 1
    values["RELEASES"] = releases_xml(releases)
    try:
        with open(template_path, encoding="utf-8") as file:
            metainfo = fill(file.read(), values)
    except InputError as error:
        print(f"write-metainfo: {template_path}: {error}", file=sys.stderr)
        return 1
    with open(output_path, "w", encoding="utf-8", newline="\n") as file:
        file.write(metainfo)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
