#!/bin/bash
# Builds everything and runs every test: installs what is missing, configures and builds the
# native, native-asan, win32 and win64 presets in build/, runs the native tests (game logic,
# resources) plainly and under the address and undefined-behaviour sanitizers, a minute of fuzzing
# of the picture header check (fuzz preset), then the Wine tests of the 32-bit and the 64-bit build. Exits non-zero when a build or a test failed.
# TARVEL_TEST_JOBS sets how many Wine tests run at once (default: the cores, 2 to 8).
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh

Stage "dependencies"
bash scripts/install-deps.sh || exit 1

cores=$(nproc)
wine_jobs=$(JobCount "${TARVEL_TEST_JOBS:-$cores}")

failed=()
for preset in native native-asan fuzz win32 win64; do
  Stage "configure and build: $preset"
  if ! cmake --preset "$preset" || ! cmake --build --preset "$preset" -j "$cores"; then
    failed+=("build of $preset")
  fi
done

Stage "native tests"
ctest --preset native -j "$cores" || failed+=("native tests")
Stage "native tests under the sanitizers"
ctest --preset native-asan -j "$cores" || failed+=("native-asan tests")
Stage "fuzz run of the picture header check (about a minute)"
ctest --preset fuzz || failed+=("fuzz run")

# Each Wine test has its own prefix copy and display, so they run side by side; the template
# prefix of each tree is made first by the fixture test wine.prefix.
for tree in win32 win64; do
  Stage "Wine tests: $tree"
  ctest --test-dir "build/$tree" -j "$wine_jobs" --output-on-failure || failed+=("$tree tests")
done

if [ ${#failed[@]} -gt 0 ]; then
  # Only on failure does anything follow CTest's closing summary.
  printf 'test.sh: failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
exit 0
