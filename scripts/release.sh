#!/bin/bash
# Makes the release archive TarvelShuffle-<version>.zip: builds the game with the win32 and the
# win64 preset, checks both program files (imports, security flags), strips their symbols and
# packs them with the read-me (docs/release-readme.txt) through CPack (cmake/release/).
#   scripts/release.sh [--build-root DIR] [--output DIR]
# The builds go to DIR/win32 and DIR/win64 (default: build/, the presets' own folders), the
# archive to the output folder (default: the build root). Exits non-zero when any step fails.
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
    *) sed -n '5p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2; exit 2 ;;
  esac
done

[ -n "$output" ] || output=$build_root

staging=$build_root/release
rm -rf "$staging"
mkdir -p "$staging" "$output" || Die "cannot make $staging or $output"

for preset in win32 win64; do
  bits=${preset#win}
  tree=$build_root/$preset
  Stage "build: $preset in $tree"
  cmake --preset "$preset" -B "$tree" >"$staging/configure-$preset.log" 2>&1 ||
    { cat "$staging/configure-$preset.log"; Die "configuring $preset failed"; }
  # Only the program: the test programs and benchmarks are not part of the release.
  cmake --build "$tree" --target TarvelShuffle -j "$(nproc)" || Die "building $preset failed"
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

Stage "pack"
cmake -S cmake/release -B "$staging/pack" \
  -DTARVEL_WIN32_PROGRAM="$staging/win32/TarvelShuffle.exe" \
  -DTARVEL_WIN64_PROGRAM="$staging/win64/TarvelShuffle.exe" >"$staging/configure-pack.log" 2>&1 ||
  { cat "$staging/configure-pack.log"; Die "configuring the archive failed"; }
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$staging/pack/CPackConfig.cmake")
[ -n "$name" ] || Die "no package name in $staging/pack/CPackConfig.cmake"
rm -f "$output/$name.zip"
cpack --config "$staging/pack/CPackConfig.cmake" -B "$staging/pack/out" || Die "CPack failed"
mv "$staging/pack/out/$name.zip" "$output/$name.zip" || Die "no $name.zip from CPack"

# The archive holds exactly the read-me and the two programs, under one folder.
listing=$(cmake -E tar tf "$output/$name.zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$name/README.txt" "$name/win32/TarvelShuffle.exe" "$name/win64/TarvelShuffle.exe")
[ "$listing" = "$expected" ] || Die "the archive holds
$listing
instead of
$expected"

Stage "done"
echo "$output/$name.zip:"
printf '  %s\n' $listing
