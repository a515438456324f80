#!/usr/bin/python3
"""Checks the package managers' manifests that scripts/release.sh writes beside the archive:
every field that the winget schemas 1.10.0 (version, defaultLocale, installer) and the Scoop app
manifest schema require, with its type and pattern; the community repository's layout of the
winget files; that every hash equals the archive's in SHA256SUMS.txt (and the archive's own), that
every download is the one address, and that each program a manifest names is in the archive.
    check_manifests.py RELEASE_FOLDER
RELEASE_FOLDER holds TarvelShuffle-<version>.zip, SHA256SUMS.txt, winget/ and scoop/.
Exits 1 and names each fault when any check fails.
"""
import glob
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

WINGET_MANIFEST_VERSION = "1.10.0"
# The patterns of the winget schemas 1.10.0.
PACKAGE_IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
PACKAGE_VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
LOCALE = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")
URL = re.compile(r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
# Required fields of each winget manifest, and the (minimum, maximum) length of its strings.
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "defaultLocale": [
        "PackageIdentifier",
        "PackageVersion",
        "PackageLocale",
        "Publisher",
        "PackageName",
        "License",
        "ShortDescription",
        "ManifestType",
        "ManifestVersion",
    ],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
}
WINGET_INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
WINGET_LENGTHS = {
    "PackageIdentifier": (1, 128),
    "PackageVersion": (1, 128),
    "DefaultLocale": (1, 20),
    "PackageLocale": (1, 20),
    "Publisher": (2, 256),
    "Author": (2, 256),
    "PackageName": (2, 256),
    "License": (3, 512),
    "Copyright": (3, 512),
    "ShortDescription": (3, 256),
    "Moniker": (1, 40),
}
WINGET_URLS = ["PublisherUrl", "PublisherSupportUrl", "PrivacyUrl", "PackageUrl", "LicenseUrl", "CopyrightUrl"]
# The programs in the archive, by winget's architecture and by Scoop's.
PROGRAMS = {"x64": "win64/TarvelShuffle.exe", "x86": "win32/TarvelShuffle.exe"}
SCOOP_ARCHITECTURES = {"64bit": "x64", "32bit": "x86"}
# The Scoop schema allows no other properties at the top and in an architecture.
SCOOP_PROPERTIES = {
    "$schema", "_comment", "##", "architecture", "autoupdate", "bin", "persist", "checkver", "cookie",
    "depends", "description", "env_add_path", "env_set", "extract_dir", "extract_to", "hash", "homepage",
    "innosetup", "installer", "license", "msi", "notes", "post_install", "post_uninstall", "pre_install",
    "pre_uninstall", "psmodule", "shortcuts", "suggest", "uninstaller", "url", "version",
}
SCOOP_ARCHITECTURE_PROPERTIES = {
    "bin", "checkver", "extract_dir", "hash", "installer", "msi", "post_install", "pre_install",
    "shortcuts", "uninstaller", "url",
}
SCOOP_REQUIRED = ["version", "homepage", "license"]
SCOOP_VERSION = re.compile(r"^[\w.\-+_]+$")
SCOOP_HASH = re.compile(r"^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64})$")


class Checker:
    def __init__(self):
        self.faults = []

    def fail(self, where, message):
        self.faults.append(f"{where}: {message}")

    def string(self, where, document, field, pattern=None, lengths=None):
        """The field's value when it is a string that fits; None after naming the fault."""
        if field not in document:
            self.fail(where, f"no {field}")
            return None
        value = document[field]
        if not isinstance(value, str):
            self.fail(where, f"{field} is not a string: {value!r}")
            return None
        low, high = lengths or WINGET_LENGTHS.get(field, (1, 10000))
        if not low <= len(value) <= high:
            self.fail(where, f"{field} is {len(value)} characters long, not {low} to {high}")
        if pattern is not None and not pattern.match(value):
            self.fail(where, f"{field} {value!r} does not match {pattern.pattern}")
        return value


def check_properties(check, where, document, allowed, required=()):
    """The Scoop schema's additionalProperties: false, and its required properties."""
    unknown = sorted(set(document) - allowed)
    if unknown:
        check.fail(where, f"properties the schema does not allow: {unknown}")
    for field in required:
        if field not in document:
            check.fail(where, f"no {field}, which the schema requires")


def read_sums(check, folder):
    """The archive's name and SHA-256 from SHA256SUMS.txt, checked against the archive."""
    try:
        with open(os.path.join(folder, "SHA256SUMS.txt"), encoding="utf-8") as file:
            lines = file.read().splitlines()
    except OSError as error:
        check.fail("SHA256SUMS.txt", f"cannot be read: {error}")
        return None, None
    match = re.fullmatch(r"([0-9a-f]{64})  (TarvelShuffle-[^/\s]+\.zip)", lines[0]) if len(lines) == 1 else None
    if not match:
        check.fail("SHA256SUMS.txt", f"is not one line 'SHA-256  TarvelShuffle-VERSION.zip': {lines!r}")
        return None, None
    digest, name = match.groups()
    try:
        with open(os.path.join(folder, name), "rb") as file:
            actual = hashlib.sha256(file.read()).hexdigest()
    except OSError as error:
        check.fail(name, f"cannot be read: {error}")
        return None, None
    if actual != digest:
        check.fail(name, f"has the SHA-256 {actual}, SHA256SUMS.txt says {digest}")
    return name, digest


def check_program(check, where, archive_entries, path, architecture):
    expected = PROGRAMS[architecture]
    if path not in archive_entries:
        check.fail(where, f"{path} is not in the archive")
    if not path.endswith("/" + expected):
        check.fail(where, f"the {architecture} program is {path}, not the archive's {expected}")


def check_winget(check, folder, archive, digest, version, entries):
    """The winget manifest set; returns the download address of its installers."""
    folders = glob.glob(os.path.join(folder, "winget", "manifests", "*", "*", "*", "*"))
    if len(folders) != 1:
        check.fail("winget", f"not exactly one manifests/<letter>/<Publisher>/<Name>/<version>/ folder: {folders}")
        return None
    letter, publisher, name, folder_version = folders[0].split(os.sep)[-4:]
    package_id = f"{publisher}.{name}"
    if letter != publisher[:1].lower():
        check.fail("winget", f"{publisher} is filed under '{letter}', not its first letter in lower case")
    if folder_version != version:
        check.fail("winget", f"the version folder is {folder_version}, the archive's version is {version}")
    documents = {}
    for path in sorted(glob.glob(os.path.join(folders[0], "*"))):
        file_name = os.path.basename(path)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        try:
            document = yaml.safe_load(text)
        except yaml.YAMLError as error:
            check.fail(file_name, f"is not YAML: {error}")
            continue
        if not isinstance(document, dict):
            check.fail(file_name, "is not a mapping")
            continue
        kind = document.get("ManifestType")
        if kind not in WINGET_REQUIRED or kind in documents:
            check.fail(file_name, f"ManifestType {kind!r} is not one of the three, or comes twice")
            continue
        documents[kind] = (file_name, document)
        schema_url = f"https://aka.ms/winget-manifest.{kind}.{WINGET_MANIFEST_VERSION}.schema.json"
        schema = f"# yaml-language-server: $schema={schema_url}"
        if text.splitlines()[0] != schema:
            check.fail(file_name, f"does not begin with '{schema}'")
        for field in WINGET_REQUIRED[kind]:
            if field not in document:
                check.fail(file_name, f"no {field}, which the {kind} schema requires")
        manifest_version = document.get("ManifestVersion")
        if manifest_version != WINGET_MANIFEST_VERSION:
            check.fail(file_name, f"ManifestVersion is {manifest_version!r}, not {WINGET_MANIFEST_VERSION}")
        if check.string(file_name, document, "PackageIdentifier", PACKAGE_IDENTIFIER) != package_id:
            check.fail(file_name, f"PackageIdentifier is not {package_id}, as its folders say")
        if check.string(file_name, document, "PackageVersion", PACKAGE_VERSION) != version:
            check.fail(file_name, f"PackageVersion is not the archive's version {version}")
    if sorted(documents) != sorted(WINGET_REQUIRED):
        check.fail("winget", f"the manifest set holds {sorted(documents)}, not {sorted(WINGET_REQUIRED)}")
        return None

    file_name, version_manifest = documents["version"]
    locale = check.string(file_name, version_manifest, "DefaultLocale", LOCALE)
    if file_name != f"{package_id}.yaml":
        check.fail(file_name, f"the version manifest is not named {package_id}.yaml")

    file_name, default_locale = documents["defaultLocale"]
    if check.string(file_name, default_locale, "PackageLocale", LOCALE) != locale:
        check.fail(file_name, f"PackageLocale is not the DefaultLocale {locale}")
    if file_name != f"{package_id}.locale.{locale}.yaml":
        check.fail(file_name, f"the default locale manifest is not named {package_id}.locale.{locale}.yaml")
    for field in ["Publisher", "PackageName", "License", "ShortDescription"]:
        check.string(file_name, default_locale, field)
    for field in ["Author", "Copyright", "Moniker"]:
        if field in default_locale:
            check.string(file_name, default_locale, field)
    for field in WINGET_URLS:
        if field in default_locale:
            check.string(file_name, default_locale, field, URL, (1, 2048))
    tags = default_locale.get("Tags", [])
    if not isinstance(tags, list) or len(tags) > 16 or len(set(map(str, tags))) != len(tags):
        check.fail(file_name, f"Tags is not a list of at most 16 different tags: {tags!r}")
    elif not all(isinstance(tag, str) and 1 <= len(tag) <= 40 for tag in tags):
        check.fail(file_name, f"a tag is not a string of 1 to 40 characters: {tags!r}")

    file_name, installer = documents["installer"]
    if file_name != f"{package_id}.installer.yaml":
        check.fail(file_name, f"the installer manifest is not named {package_id}.installer.yaml")
    installers = installer.get("Installers")
    if not isinstance(installers, list) or not 1 <= len(installers) <= 1024:
        check.fail(file_name, "Installers is not a list of 1 to 1024 installers")
        return None
    architectures = []
    urls = set()
    for index, entry in enumerate(installers):
        where = f"{file_name}: Installers[{index}]"
        if not isinstance(entry, dict):
            check.fail(where, "is not a mapping")
            continue
        for field in WINGET_INSTALLER_REQUIRED:
            if field not in entry:
                check.fail(where, f"no {field}, which the installer schema requires")
        architecture = check.string(where, entry, "Architecture")
        architectures.append(architecture)
        urls.add(check.string(where, entry, "InstallerUrl", URL, (1, 2048)))
        sha256 = check.string(where, entry, "InstallerSha256", SHA256)
        if sha256 is not None and sha256.lower() != digest:
            check.fail(where, f"InstallerSha256 {sha256} is not the archive's {digest} of SHA256SUMS.txt")
        if entry.get("InstallerType", installer.get("InstallerType")) != "zip":
            check.fail(where, "the InstallerType is not zip")
        if entry.get("NestedInstallerType", installer.get("NestedInstallerType")) != "portable":
            check.fail(where, "the NestedInstallerType is not portable")
        nested = entry.get("NestedInstallerFiles", installer.get("NestedInstallerFiles"))
        if not isinstance(nested, list) or len(nested) != 1 or not isinstance(nested[0], dict):
            check.fail(where, f"NestedInstallerFiles is not a list of the one program: {nested!r}")
            continue
        path = check.string(where, nested[0], "RelativeFilePath", lengths=(1, 512))
        check.string(where, nested[0], "PortableCommandAlias", lengths=(1, 40))
        if path is not None and architecture in PROGRAMS:
            check_program(check, where, entries, path.replace("\\", "/"), architecture)
    if sorted(map(str, architectures)) != sorted(PROGRAMS):
        check.fail(file_name, f"the installers are for {architectures}, not for {sorted(PROGRAMS)}")
    if len(urls) != 1:
        check.fail(file_name, f"the installers download from {sorted(map(str, urls))}, not from one address")
        return None
    url = urls.pop()
    if url is not None and not url.endswith("/" + archive):
        check.fail(file_name, f"InstallerUrl {url} does not download {archive}")
    return url


def check_scoop(check, folder, archive, digest, version, entries, url):
    paths = glob.glob(os.path.join(folder, "scoop", "*.json"))
    if len(paths) != 1:
        check.fail("scoop", f"not exactly one manifest: {paths}")
        return
    where = os.path.basename(paths[0])
    try:
        with open(paths[0], encoding="utf-8") as file:
            manifest = json.load(file)
    except (OSError, ValueError) as error:
        check.fail(where, f"is not JSON: {error}")
        return
    if not isinstance(manifest, dict):
        check.fail(where, "is not an object")
        return
    check_properties(check, where, manifest, SCOOP_PROPERTIES, SCOOP_REQUIRED)
    if check.string(where, manifest, "version", SCOOP_VERSION) != version:
        check.fail(where, f"version is not the archive's version {version}")
    check.string(where, manifest, "homepage", URL)
    license_value = manifest.get("license")
    if not (isinstance(license_value, str) or (isinstance(license_value, dict) and "identifier" in license_value)):
        check.fail(where, f"license is neither an identifier nor an object with one: {license_value!r}")
    extract_dir = manifest.get("extract_dir", "")
    if not isinstance(extract_dir, str):
        check.fail(where, "extract_dir is not one folder")
        extract_dir = ""
    architectures = manifest.get("architecture")
    if not isinstance(architectures, dict) or sorted(architectures) != sorted(SCOOP_ARCHITECTURES):
        check.fail(where, f"architecture does not hold exactly {sorted(SCOOP_ARCHITECTURES)}")
        return
    for name, settings in sorted(architectures.items()):
        place = f"{where}: architecture.{name}"
        if not isinstance(settings, dict):
            check.fail(place, "is not an object")
            continue
        check_properties(check, place, settings, SCOOP_ARCHITECTURE_PROPERTIES)
        # The schema requires a url at the top when an architecture lacks one.
        if "url" not in settings and "url" not in manifest:
            check.fail(place, "no url, here or at the top")
        if settings.get("url", manifest.get("url")) != url:
            check.fail(place, f"url {settings.get('url')!r} is not the winget installers' {url}")
        hash_value = check.string(place, settings, "hash", SCOOP_HASH)
        if hash_value is not None and hash_value.lower().removeprefix("sha256:") != digest:
            check.fail(place, f"hash {hash_value} is not the archive's {digest} of SHA256SUMS.txt")
        shortcuts = settings.get("shortcuts")
        valid = isinstance(shortcuts, list) and len(shortcuts) >= 1
        valid = valid and all(
            isinstance(shortcut, list) and 2 <= len(shortcut) <= 4 and all(isinstance(part, str) for part in shortcut)
            for shortcut in shortcuts
        )
        if not valid:
            check.fail(place, f"shortcuts is not a list of [program, name, ...] lists of 2 to 4 strings: {shortcuts!r}")
            continue
        for shortcut in shortcuts:
            path = "/".join(part for part in [extract_dir, shortcut[0].replace("\\", "/")] if part)
            check_program(check, f"{place}: shortcut {shortcut[1]!r}", entries, path, SCOOP_ARCHITECTURES[name])


def check_release(folder):
    """The faults found, each as one line; none when every check passes."""
    check = Checker()
    archive, digest = read_sums(check, folder)
    if archive is None:
        return check.faults
    version = archive[len("TarvelShuffle-") : -len(".zip")]
    with zipfile.ZipFile(os.path.join(folder, archive)) as bundle:
        entries = set(bundle.namelist())
    url = check_winget(check, folder, archive, digest, version, entries)
    check_scoop(check, folder, archive, digest, version, entries, url)
    return check.faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check_release(sys.argv[1])
    for fault in faults:
        print(f"check_manifests: FAIL: {fault}")
    if faults:
        return 1
    print(f"check_manifests: ok: the winget and Scoop manifests in {sys.argv[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
