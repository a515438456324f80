#!/bin/bash
# Checks the Linux edition as installed: the desktop entry (desktop-file-validate), the AppStream
# metadata (appstreamcli validate --pedantic --no-net, and its screenshots: each one a file of
# docs/ of the size it states, every screenshot of the README among them), the Debian package that
# CPack builds from the build tree (lintian, with its pedantic tags), and the package's layout:
# every file where a Debian system looks for it, the desktop entry's program and icon inside the
# package.
# Usage: check-package.sh BUILD_DIR SCREENSHOT_URL   (a configured and built tree of the linux
# preset; the address under which the web site holds docs/)
set -u
build=${1:?usage: check-package.sh BUILD_DIR SCREENSHOT_URL}
screenshot_url=${2:?usage: check-package.sh BUILD_DIR SCREENSHOT_URL}
build=$(cd "$build" && pwd) || exit 1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
Fail() { echo "check-package: FAIL: $*" >&2; failures=$((failures + 1)); }

desktop=$build/gtk/packaging/tarvel-shuffle.desktop
docs=$here/../../docs
metainfo=$build/gtk/packaging/example.tarvel.Shuffle.metainfo.xml

echo "check-package: desktop-file-validate $desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || Fail "desktop-file-validate: $out"
[ -z "$out" ] || Fail "desktop-file-validate reports: $out"

echo "check-package: appstreamcli validate --pedantic --no-net $metainfo"
findings=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || Fail "appstreamcli validate: $findings"
echo "$findings"
# What the validator may say, and why: the component id's top level is .example (a name reserved
# for examples, unknown to it), it has capitals (as the installed file's name has), and Debian 12's
# AppStream 0.16 predates the <developer> tag of AppStream 1.0.
tolerated='^(I: example\.tarvel\.Shuffle:[0-9]+: cid-maybe-not-rdns example\.tarvel\.Shuffle|P: example\.tarvel\.Shuffle:[0-9]+: cid-contains-uppercase-letter example\.tarvel\.Shuffle|I: example\.tarvel\.Shuffle:[0-9]+: unknown-tag developer)$'
other=$(printf '%s\n' "$findings" | grep -E '^[EWIP]: ' | grep -Ev "$tolerated")
[ -z "$other" ] || Fail "appstreamcli validate --pedantic finds: $other"

echo "check-package: screenshots"
images=$(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*</image>' "$metainfo" |
  sed 's|<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)</image>|\1x\2 \3|')
[ -n "$images" ] || Fail "the metadata names no screenshot"
named=()
while read -r size url; do
  [ -n "$url" ] || continue
  case $url in
    "$screenshot_url"*) ;;
    *) Fail "screenshot $url is not under $screenshot_url"; continue ;;
  esac
  file=${url#"$screenshot_url"}
  named+=("$file")
  actual=$(identify -format '%wx%h' "$docs/$file" 2>/dev/null)
  [ "$actual" = "$size" ] || Fail "screenshot $url: docs/$file is '$actual', the metadata says $size"
done <<<"$images"
for file in linux-screenshot.png $(cd "$docs" && ls screenshots/*.png); do
  printf '%s\n' "${named[@]}" | grep -qx "$file" || Fail "the README's screenshot docs/$file is not in the metadata"
done
[ "$(grep -c '<screenshot type="default">' "$metainfo")" = 1 ] || Fail "not exactly one default screenshot"

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
echo "check-package: cpack -G DEB"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  Fail "cpack"
  exit 1
fi
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { Fail "cpack made no .deb"; exit 1; }

echo "check-package: lintian --pedantic $(basename "$deb")"
# Lintian warns on stderr when run as root, as CI does; its findings go to stdout.
tags=$(lintian --pedantic --fail-on error,warning "$deb" 2>/dev/null)
status=$?
[ -z "$tags" ] || echo "$tags"
[ "$status" = 0 ] || Fail "lintian exit status $status"

echo "check-package: layout"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(
  /usr/games/tarvel-shuffle
  /usr/share/applications/tarvel-shuffle.desktop
  /usr/share/metainfo/example.tarvel.Shuffle.metainfo.xml
  /usr/share/icons/hicolor/16x16/apps/tarvel-shuffle.png
  /usr/share/icons/hicolor/32x32/apps/tarvel-shuffle.png
  /usr/share/icons/hicolor/48x48/apps/tarvel-shuffle.png
  /usr/share/icons/hicolor/256x256/apps/tarvel-shuffle.png
  /usr/share/man/man6/tarvel-shuffle.6.gz
  /usr/share/doc/tarvel-shuffle/copyright
  /usr/share/doc/tarvel-shuffle/changelog.gz
)
for file in "${expected[@]}"; do
  grep -qx "$file" "$work/files" || Fail "the package has no $file"
done

# What the desktop entry names must be in the package, and each icon must be of its folder's size.
dpkg-deb -x "$deb" "$work/root"
exec_path=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/root/usr/share/applications/tarvel-shuffle.desktop")
[ -x "$work/root$exec_path" ] || Fail "the desktop entry's program $exec_path is not in the package"
icon=$(sed -n 's/^Icon=//p' "$work/root/usr/share/applications/tarvel-shuffle.desktop")
for size in 16 32 48 256; do
  png=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  actual=$(identify -format '%wx%h' "$png" 2>/dev/null)
  [ "$actual" = "${size}x${size}" ] || Fail "icon $icon at ${size}x${size} is '$actual'"
done
cmp -s "$work/root/usr/share/doc/tarvel-shuffle/copyright" "$here/../../LICENSE.txt" || Fail "copyright is not LICENSE.txt"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libgtk-3-0*) ;;
  *) Fail "Depends has no libgtk-3-0 (dpkg-shlibdeps): '$depends'" ;;
esac
[ "$(dpkg-deb -f "$deb" Section)" = games ] || Fail "Section is not games"

if [ "$failures" -gt 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: all checks passed"
