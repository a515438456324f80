#!/bin/bash
# Builds everything and runs every test: installs what is missing, configures and builds the
# native, native-asan, fuzz, linux, win32 and win64 presets in build/, runs the native tests
# (game logic, resources) plainly and under the address and undefined-behaviour sanitizers, a
# minute of fuzzing each of the picture header check and of the Linux edition's decoder input
# and answer parsing, the linux tests (the Linux edition's package, loader-at-scale and black-box
# tests), then the Wine tests of the 32-bit and the 64-bit build; builds the game
# with clang and lld too (win64-clang) and runs its smoke test and two black-box scenarios;
# builds the release archive twice and compares the bytes. Exits non-zero when a build or a
# test failed.
# TARVEL_TEST_JOBS sets how many Wine tests run at once (default: the cores, 2 to 8).
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh

Stage "dependencies"
bash scripts/install-deps.sh || exit 1

cores=$(nproc)
wine_jobs=$(JobCount "${TARVEL_TEST_JOBS:-$cores}")

failed=()
for preset in native native-asan fuzz linux win32 win64; do
  Stage "configure and build: $preset"
  if ! cmake --preset "$preset" || ! cmake --build --preset "$preset" -j "$cores"; then
    failed+=("build of $preset")
  fi
done

# The clang build: the game, the smoke driver and the black-box driver, for the smoke test and
# the two scenarios that call into the DLLs that the gcc builds load late (comdlg32, shell32).
Stage "configure and build: win64-clang (the game, its smoke test and two scenarios)"
if ! cmake --preset win64-clang ||
   ! cmake --build --preset win64-clang -j "$cores" --target TarvelShuffle smoke_driver tarvel_blackbox; then
  failed+=("build of win64-clang")
fi

Stage "native tests"
ctest --preset native -j "$cores" || failed+=("native tests")
Stage "native tests under the sanitizers"
ctest --preset native-asan -j "$cores" || failed+=("native-asan tests")
Stage "fuzz runs of the picture header check and the decoder input (about a minute each)"
ctest --preset fuzz || failed+=("fuzz run")

# The Linux edition: the game logic's tests again in that build, the package checks and the
# black-box suite on Xvfb.
Stage "linux tests"
ctest --preset linux -j "$cores" || failed+=("linux tests")

# Each Wine test has its own prefix copy and display, so they run side by side; the template
# prefix of each tree is made first by the fixture test wine.prefix.
for tree in win32 win64; do
  Stage "Wine tests: $tree"
  ctest --test-dir "build/$tree" -j "$wine_jobs" --output-on-failure || failed+=("$tree tests")
done

Stage "Wine tests: win64-clang"
ctest --test-dir build/win64-clang -j "$wine_jobs" --output-on-failure \
  -R '^(wine\.prefix|smoke|formats\.program-file|blackbox\.(fixtures|open-image|about))$' ||
  failed+=("win64-clang tests")

# Two release builds from this checkout in fresh folders, each tested under Wine: the same bytes.
Stage "release: built twice, compared"
bash tests/release/reproducible.sh build/reproducible || failed+=("reproducible release")

if [ ${#failed[@]} -gt 0 ]; then
  # Only on failure does anything follow CTest's closing summary.
  printf 'test.sh: failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
exit 0
