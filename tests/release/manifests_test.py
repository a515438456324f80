#!/usr/bin/python3
"""The release's manifest writer and its checker, without building the game: an archive of the
release's layout (empty programs), its SHA256SUMS.txt, the manifests that cmake/release/manifests.cmake
writes for it. check_manifests.py must pass them as written and find each fault of a table
planted in a copy.
    manifests_test.py CMAKE SOURCE_FOLDER VERSION
"""
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manifests  # noqa: E402


def make_release(folder, cmake, source, version):
    name = f"TarvelShuffle-{version}"
    archive = os.path.join(folder, f"{name}.zip")
    with zipfile.ZipFile(archive, "w") as bundle:
        for member in ["CHANGES.txt", "LICENSE.txt", "README.txt", *check_manifests.PROGRAMS.values()]:
            bundle.writestr(f"{name}/{member}", member)
    with open(archive, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    with open(os.path.join(folder, "SHA256SUMS.txt"), "w", encoding="utf-8") as file:
        file.write(f"{digest}  {name}.zip\n")
    subprocess.run(
        [cmake, f"-DTARVEL_ARCHIVE={archive}", f"-DTARVEL_MANIFEST_DIR={folder}", "-P",
         os.path.join(source, "cmake", "release", "manifests.cmake")],
        check=True, stdout=subprocess.DEVNULL,
    )


def edit(pattern, replacement, count=1):
    """A change to the one file that a path glob names: count matches of a regex replaced (by a
    string or a function of the match)."""

    def apply(folder, path_glob):
        paths = glob.glob(os.path.join(folder, path_glob))
        assert len(paths) == 1, f"the fixture has no one file {path_glob}: {paths}"
        with open(paths[0], encoding="utf-8") as file:
            text = file.read()
        changed, made = re.subn(pattern, replacement, text, count=count, flags=re.MULTILINE)
        assert made == count, f"{pattern!r} matches {made} times in {paths[0]}, not {count}"
        with open(paths[0], "w", encoding="utf-8") as file:
            file.write(changed)

    return apply


def other_digit(match):
    """The match's first group, then a digit other than the second group's."""
    return match.group(1) + ("1" if match.group(2) == "0" else "0")


WINGET = "winget/manifests/*/*/*/*/"
INSTALLER = WINGET + "*.installer.yaml"
LOCALE = WINGET + "*.locale.*.yaml"
VERSION_FILE = WINGET + "TarvelGames.TarvelShuffle.yaml"
SCOOP = "scoop/*.json"

# What is planted, where, and a word of the fault that the checker must report.
FAULTS = [
    ("an installer's hash one digit off", INSTALLER, edit(r"(InstallerSha256: )(\w)", other_digit), "InstallerSha256"),
    ("the x86 installer runs the 64-bit program", INSTALLER, edit(r"win32\\", r"win64\\"), "x86 program"),
    ("a program the archive lacks", INSTALLER, edit(r"(RelativeFilePath: )\S+", r"\1Tarvel.exe"), "not in the archive"),
    ("no command alias", INSTALLER, edit(r"^    PortableCommandAlias: .*\n", ""), "PortableCommandAlias"),
    ("the version unquoted, which YAML reads as a number", VERSION_FILE, edit(r"'(\d+\.\d+)'", r"\1"), "not a string"),
    ("an older manifest schema", INSTALLER, edit(r"^ManifestVersion: .*$", "ManifestVersion: 1.9.0"), "ManifestVersion"),
    ("the default locale without a licence", LOCALE, edit(r"^License: .*\n", ""), "License"),
    ("the default locale without a publisher", LOCALE, edit(r"^Publisher: .*\n", ""), "Publisher"),
    ("a version manifest without its default locale", VERSION_FILE, edit(r"^DefaultLocale: .*\n", ""), "DefaultLocale"),
    ("no x86 installer", INSTALLER, edit(r"^- Architecture: x86\n(  .*\n)+", ""), "installers are for"),
    ("an installer without its address", INSTALLER, edit(r"^  InstallerUrl: .*\n", ""), "InstallerUrl"),
    ("the archive served over FTP", INSTALLER, edit(r"InstallerUrl: https", "InstallerUrl: ftp", 2), "InstallerUrl"),
    ("Scoop's 64-bit hash one digit off", SCOOP, edit(r'("hash": ")(\w)', other_digit), "hash"),
    ("Scoop's 32-bit shortcut to the 64-bit program", SCOOP, edit(r"win32\\\\", r"win64\\\\"), "x86 program"),
    ("Scoop without a homepage", SCOOP, edit(r'^    "homepage": .*\n', ""), "homepage"),
    ("Scoop with a property the schema does not allow", SCOOP,
     edit(r'^    "license"', '    "licence": "MIT",\n    "license"'), "does not allow"),
    ("Scoop downloading another address", SCOOP, edit(r'("url": "[^"]*)\.zip"', r'\1-old.zip"'), "url"),
    ("Scoop's shortcut of one string", SCOOP, edit(r'(\[\s*"win64[^"]*"),\s*"Tarvel Shuffle"', r"\1"), "shortcuts"),
    ("SHA256SUMS.txt of another archive", "SHA256SUMS.txt", edit(r"^()(\w)", other_digit), "SHA-256"),
]


def move_to_another_letter(folder):
    root = os.path.join(folder, "winget", "manifests")
    (letter,) = os.listdir(root)
    os.rename(os.path.join(root, letter), os.path.join(root, "x" if letter != "x" else "y"))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cmake, source, version = sys.argv[1:]
    scratch = tempfile.mkdtemp(prefix="tv.")
    failures = 0
    try:
        written = os.path.join(scratch, "written")
        os.mkdir(written)
        make_release(written, cmake, source, version)
        faults = check_manifests.check_release(written)
        if faults:
            failures += 1
            print("manifests_test: FAIL: the manifests as written are faulted:\n  " + "\n  ".join(faults))
        planted = list(FAULTS)
        planted.append(("the winget files under another letter", None, None, "first letter"))
        for index, (what, path_glob, change, word) in enumerate(planted):
            copy = os.path.join(scratch, f"fault-{index}")
            shutil.copytree(written, copy)
            if change is None:
                move_to_another_letter(copy)
            else:
                change(copy, path_glob)
            faults = check_manifests.check_release(copy)
            if not any(word in fault for fault in faults):
                failures += 1
                print(f"manifests_test: FAIL: {what}: no fault naming '{word}' among {faults}")
            else:
                print(f"manifests_test: ok: {what}")
    finally:
        shutil.rmtree(scratch)
    if failures:
        print(f"manifests_test: {failures} case(s) failed")
        return 1
    print(f"manifests_test: ok: the manifests as written pass, and {len(FAULTS) + 1} planted faults are found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
