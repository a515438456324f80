#!/usr/bin/python3
"""write-metainfo.py on small histories and templates: the release notes it makes of CHANGES.txt's
paragraphs and lists, newest first and escaped, and the inputs it refuses.
    write-metainfo-test.py
"""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "write-metainfo.py")

TITLE = "Tarvel Shuffle: changes\n=======================\n\nEach version.\n\n\n"
TWO_RELEASES = (
    TITLE + "1.0, released 2026-12-19\n------------------------\nThe first release.\n\n"
    "- Pieces & a gap <5 x 5>,\n  on two lines.\n- Game > Open Image\n\n"
    "1.1, released 2027-03-01\n------------------------\nFixes, told\nover two lines.\n\nAnd a second paragraph.\n"
)
TEMPLATE = "<component>\n  <name>@NAME@</name>\n  <releases>\n@RELEASES@\n  </releases>\n</component>\n"
EXPECTED = """<component>
  <name>Tarvel &amp; Co</name>
  <releases>
    <release version="1.1" date="2027-03-01">
      <description>
        <p>Fixes, told over two lines.</p>
        <p>And a second paragraph.</p>
      </description>
    </release>
    <release version="1.0" date="2026-12-19">
      <description>
        <p>The first release.</p>
        <ul>
          <li>Pieces &amp; a gap &lt;5 x 5&gt;, on two lines.</li>
          <li>Game &gt; Open Image</li>
        </ul>
      </description>
    </release>
  </releases>
</component>
"""

# What is wrong, the history, the template, the project's version, the arguments, and a word of
# the message.
REFUSED = [
    ("the project's version is not the newest", TWO_RELEASES, TEMPLATE, "1.0", ["NAME=x"], "newest release is 1.1"),
    ("the project's version has no release", TWO_RELEASES, TEMPLATE, "2.0", ["NAME=x"], "newest release"),
    ("a heading underlined short", TITLE + "1.0, released 2026-12-19\n---\nText.\n", TEMPLATE, "1.0", ["NAME=x"],
     "underlined"),
    ("a date that is no day", TITLE + "1.0, released 2026-13-40\n------------------------\nText.\n", TEMPLATE, "1.0",
     ["NAME=x"], "not a date"),
    ("a release that says nothing", TITLE + "1.0, released 2026-12-19\n------------------------\n\n", TEMPLATE, "1.0",
     ["NAME=x"], "says nothing"),
    ("no release at all", TITLE + "Nothing yet.\n", TEMPLATE, "1.0", ["NAME=x"], "no release headings"),
    ("a placeholder without a value", TWO_RELEASES, TEMPLATE, "1.1", [], "@NAME@ has no value"),
    ("a value without a placeholder", TWO_RELEASES, TEMPLATE, "1.1", ["NAME=x", "SITE=y"], "no placeholder for SITE"),
]


def run(folder, changes, template, version, arguments):
    paths = [os.path.join(folder, name) for name in ("metainfo.xml.in", "CHANGES.txt", "metainfo.xml")]
    for path, text in zip(paths, (template, changes)):
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
    if os.path.exists(paths[2]):
        os.remove(paths[2])
    result = subprocess.run(
        [sys.executable, SCRIPT, paths[0], paths[1], version, paths[2], *arguments], capture_output=True, text=True
    )
    output = None
    if os.path.exists(paths[2]):
        with open(paths[2], encoding="utf-8") as file:
            output = file.read()
    return result, output


def main():
    folder = tempfile.mkdtemp(prefix="tv.")
    failures = 0
    try:
        result, output = run(folder, TWO_RELEASES, TEMPLATE, "1.1", ["NAME=Tarvel & Co"])
        if result.returncode != 0 or output != EXPECTED:
            failures += 1
            print(f"write-metainfo-test: FAIL: two releases: status {result.returncode}, {result.stderr}")
            print(f"wrote:\n{output}\nexpected:\n{EXPECTED}")
        for what, changes, template, version, arguments, word in REFUSED:
            result, output = run(folder, changes, template, version, arguments)
            if result.returncode == 0 or output is not None or word not in result.stderr:
                failures += 1
                print(f"write-metainfo-test: FAIL: {what}: status {result.returncode}, wrote {output is not None}, "
                      f"said {result.stderr!r}")
    finally:
        shutil.rmtree(folder)
    if failures:
        return 1
    print(f"write-metainfo-test: ok: two releases written, {len(REFUSED)} faulty inputs refused")
    return 0


if __name__ == "__main__":
    sys.exit(main())
