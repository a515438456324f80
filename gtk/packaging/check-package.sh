#!/bin/bash
# Checks the Linux edition as installed: the desktop entry (desktop-file-validate), the AppStream
# metadata (appstreamcli validate --no-net), the Debian package that CPack builds from the build
# tree (lintian, with its pedantic tags), and the package's layout: every file where a Debian
# system looks for it, the desktop entry's program and icon inside the package.
# Usage: check-package.sh BUILD_DIR   (a configured and built tree of the linux preset)
set -u
build=${1:?usage: check-package.sh BUILD_DIR}
build=$(cd "$build" && pwd) || exit 1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
Fail() { echo "check-package: FAIL: $*" >&2; failures=$((failures + 1)); }

desktop=$build/gtk/packaging/tarvel-shuffle.desktop
metainfo=$here/example.tarvel.Shuffle.metainfo.xml

echo "check-package: desktop-file-validate $desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || Fail "desktop-file-validate: $out"
[ -z "$out" ] || Fail "desktop-file-validate reports: $out"

echo "check-package: appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo" || Fail "appstreamcli validate"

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
  /usr/libexec/tarvel-shuffle/tarvel-shuffle-decoder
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
