#!/bin/bash
# The long run of the Linux edition's picture loading against hostile and real files: N damaged
# copies (default 20000; cuts, bit flips, byte runs, chunk swaps, header field edits, fixed seed)
# of the real pictures of the Debian picture packages and of ImageMagick's pictures of every
# offered format (tests/formats/make-linux-seeds.sh, no size limit), and the kept regression
# cases and every seed undamaged, each through the game's own loading code and confined
# decoder (tests/linux-loader/). Each run reports files, loads, refusals, crashes and hangs of the
# process that stands for the game, files left in the temporary folder and the growth of its
# resident memory and open files. Exits non-zero when a run failed.
#   bash scripts/loader-at-scale-linux.sh [files]    (TARVEL_BUILD_JOBS sets the build's parallel jobs)
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
files=${1:-20000}
case $files in '' | *[!0-9]*) Die "usage: bash scripts/loader-at-scale-linux.sh [files]" ;; esac

Stage "dependencies"
bash scripts/install-deps.sh || exit 1
Stage "configure and build: linux"
cmake --preset linux >/dev/null && cmake --build --preset linux -j "${TARVEL_BUILD_JOBS:-$(nproc)}" || Die "the linux build failed"

out=build/linux/loader-at-scale-linux
rm -rf "$out"
mkdir -p "$out"
Stage "seeds and real pictures"
bash tests/formats/make-linux-seeds.sh "$out/seeds" || Die "the seeds cannot be made"

driver=build/linux/gtk/tarvel_linux_loader_scale
Stage "$files damaged files, the seeds and the regression cases"
bash tests/linux-loader/run-scale.sh "$driver" "$out/seeds" tests/linux-loader/regressions "$files" 23 "$out/run" ||
  Die "the run failed; its results: $out/run/results.tsv"
exit 0
