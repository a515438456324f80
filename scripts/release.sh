#!/bin/bash
# Makes the release archive TarvelShuffle-<version>.zip and SHA256SUMS.txt beside it: builds the
# game with the win32 and the win64 preset, checks both program files (imports, security flags),
# strips their symbols, runs the stripped programs under Wine (the smoke test and one game played
# to the solved message), and packs them with the read-me, LICENSE.txt and CHANGES.txt. Then
# writes the package managers' manifests of the archive beside it, winget/ (the community
# repository's manifests/ tree) and scoop/, and checks them (tests/release/check_manifests.py).
#   scripts/release.sh [--build-root DIR] [--output DIR]
# The builds go to DIR/win32 and DIR/win64 (default: build/, the presets' own folders), the
# archive to the output folder (default: the build root). The same commit gives the same bytes:
# no time stamps in the programs, and every file in the archive dated SOURCE_DATE_EPOCH (default:
# the commit's date), in a fixed order. TARVEL_BUILD_JOBS sets the build's jobs (default: cores).
# Exits non-zero when any step fails.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
root=$PWD
build_root=$root/build
output=

while [ $# -gt 0 ]; do
  case $1 in
    --build-root) build_root=$(realpath -m "$2"); shift 2 ;;
    --output) output=$(realpath -m "$2"); shift 2 ;;
    *) sed -n '6p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2; exit 2 ;;
  esac
done

[ -n "$output" ] || output=$build_root
jobs=${TARVEL_BUILD_JOBS:-$(nproc)}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    Die "not a git checkout: set SOURCE_DATE_EPOCH to the date the archive's files carry"
fi
export SOURCE_DATE_EPOCH

staging=$build_root/release
rm -rf "$staging"
mkdir -p "$staging" "$output" || Die "cannot make $staging or $output"

for preset in win32 win64; do
  bits=${preset#win}
  tree=$build_root/$preset
  Stage "build: $preset in $tree"
  cmake --preset "$preset" -B "$tree" >"$staging/configure-$preset.log" 2>&1 ||
    { cat "$staging/configure-$preset.log"; Die "configuring $preset failed"; }
  # The program and the two drivers that test it; the other tests and benchmarks are not needed.
  cmake --build "$tree" --target TarvelShuffle smoke_driver tarvel_blackbox -j "$jobs" ||
    Die "building $preset failed"
  program=$tree/app/TarvelShuffle.exe
  [ -f "$program" ] || Die "no $program after the build"

  objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$tree/CMakeCache.txt")
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$tree/CMakeCache.txt")
  [ -x "$objdump" ] && [ -x "$strip" ] || Die "no objdump or strip of the $preset tool chain in $tree/CMakeCache.txt"
  mkdir -p "$staging/$preset"
  cp "$program" "$staging/$preset/TarvelShuffle.exe" || Die "cannot copy $program"
  "$strip" "$staging/$preset/TarvelShuffle.exe" || Die "cannot strip the $preset program"
  Stage "check: the $preset program file"
  bash tests/formats/check-program-file.sh "$objdump" "$staging/$preset/TarvelShuffle.exe" "$bits" ||
    Die "the $preset program file fails its checks"
done

# What ships is what was tested: the stripped programs themselves, each under the harness with
# its tree's template prefix.
mkdir -p "$staging/no-fixtures"
for preset in win32 win64; do
  tree=$build_root/$preset
  shipped=$staging/$preset/TarvelShuffle.exe
  harness=(bash "$root/harness/wine-run.sh" --template "$tree/wine/template")
  Stage "test: the stripped $preset program under Wine"
  "${harness[@]}" --prepare >"$staging/wine-prefix-$preset.log" 2>&1 ||
    { cat "$staging/wine-prefix-$preset.log"; Die "no Wine prefix for $preset"; }
  "${harness[@]}" --timeout 90 --name "release-smoke-$preset" --artifacts "$staging/wine/smoke-$preset" \
    "$tree/tests/wine/smoke_driver.exe" "$shipped" || Die "the smoke test of the stripped $preset program failed"
  "${harness[@]}" --timeout 90 --name "release-play-$preset" --artifacts "$staging/wine/play-$preset" \
    "$tree/tests/blackbox/tarvel_blackbox.exe" play "$shipped" "$staging/no-fixtures" ||
    Die "the stripped $preset program was not played to the solved message"
done

Stage "pack"
cmake -S cmake/release -B "$staging/pack" \
  -DTARVEL_WIN32_PROGRAM="$staging/win32/TarvelShuffle.exe" \
  -DTARVEL_WIN64_PROGRAM="$staging/win64/TarvelShuffle.exe" >"$staging/configure-pack.log" 2>&1 ||
  { cat "$staging/configure-pack.log"; Die "configuring the archive failed"; }
name=$(cat "$staging/pack/archive-name.txt")
[ -n "$name" ] || Die "no archive name in $staging/pack/archive-name.txt"
cmake --install "$staging/pack" --prefix "$staging/files/$name" >"$staging/install-pack.log" 2>&1 ||
  { cat "$staging/install-pack.log"; Die "installing the archive's files failed"; }
# Fixed modes and dates (DOS dates are local time: UTC here), names sorted bytewise, and no
# extra fields (owner, Unix times) in the entries.
(
  cd "$staging/files" || exit 1
  find "$name" -type f -exec chmod 644 {} + && chmod 755 "$name"/win*/TarvelShuffle.exe &&
    find "$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
    rm -f "$output/$name.zip" &&
    find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$output/$name.zip" -@
) || Die "packing $name.zip failed"

# The archive holds exactly the read-me, the licence, the history and the two programs, under
# one folder.
listing=$(cmake -E tar tf "$output/$name.zip" | grep -v '/$')
expected=$(printf '%s\n' "$name/CHANGES.txt" "$name/LICENSE.txt" "$name/README.txt" \
  "$name/win32/TarvelShuffle.exe" "$name/win64/TarvelShuffle.exe")
[ "$listing" = "$expected" ] || Die "the archive holds
$listing
instead of
$expected"

(cd "$output" && sha256sum "$name.zip" >SHA256SUMS.txt) || Die "cannot write $output/SHA256SUMS.txt"

Stage "manifests: winget and Scoop"
cmake -DTARVEL_ARCHIVE="$output/$name.zip" -DTARVEL_MANIFEST_DIR="$output" -P cmake/release/manifests.cmake \
  >"$staging/manifests.log" 2>&1 || { cat "$staging/manifests.log"; Die "writing the manifests failed"; }
/usr/bin/python3 tests/release/check_manifests.py "$output" || Die "the manifests fail their checks"
manifests=$(cd "$output" && find winget scoop -type f | LC_ALL=C sort)

Stage "done"
echo "$output/$name.zip:"
printf '  %s\n' $listing
echo "$output/SHA256SUMS.txt:"
sed 's/^/  /' "$output/SHA256SUMS.txt"
echo "$output: manifests"
printf '  %s\n' $manifests
