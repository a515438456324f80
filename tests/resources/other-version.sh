#!/bin/bash
# Copies the source tree, writes another version into the copy's project() line, compiles the
# copy's resource script and lays out its release archive's texts, for the checks that compare
# them with this tree's:
#   other-version.sh <source folder> <scratch folder> <version> <windres> [--linux]
# Leaves <scratch>/other.res and <scratch>/release/ (archive-name.txt, README.txt, ...) of the
# copy, and <scratch>/this-release/ of the source tree as it is. With --linux the copy is
# configured with the Linux edition too, whose About box is compiled into <scratch>/linux-about.o.
set -eu
source=$1 scratch=$2 version=$3 windres=$4 linux=${5:-}
gtk_option=-DTARVEL_GTK=OFF
if [ "$linux" = --linux ]; then
  gtk_option=-DTARVEL_GTK=ON
fi
rm -rf "$scratch"
mkdir -p "$scratch/source"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/source" -xf -
sed -i -E "s/^(project\(TarvelShuffle VERSION )[0-9.]+( |\))/\1$version\2/" "$scratch/source/CMakeLists.txt"
grep -q "^project(TarvelShuffle VERSION $version[ )]" "$scratch/source/CMakeLists.txt" ||
  { echo "no project(TarvelShuffle VERSION ...) line to change in $source/CMakeLists.txt" >&2; exit 1; }

# The copy configured natively makes its version folder, then its script is compiled as this
# tree's is.
cmake -S "$scratch/source" -B "$scratch/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release "$gtk_option" \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; exit 1; }
"$windres" -O res -I "$scratch/build/version" -I "$scratch/source" -i "$scratch/source/resources/tarvel.rc" -o "$scratch/other.res"
# The Linux edition's About box, the one object that holds its text.
if [ "$linux" = --linux ]; then
  make -C "$scratch/build/gtk" dialogs.cpp.o >"$scratch/linux-about.log" 2>&1 || { cat "$scratch/linux-about.log"; exit 1; }
  cp "$scratch/build/gtk/CMakeFiles/tarvel_gtk.dir/dialogs.cpp.o" "$scratch/linux-about.o"
fi

# The archive's name and texts; placeholders stand in for the programs.
: >"$scratch/program.exe"
for tree in release:"$scratch/source" this-release:"$source"; do
  cmake -S "${tree#*:}/cmake/release" -B "$scratch/${tree%%:*}" -DTARVEL_WIN32_PROGRAM="$scratch/program.exe" \
    -DTARVEL_WIN64_PROGRAM="$scratch/program.exe" >"$scratch/${tree%%:*}.log" 2>&1 ||
    { cat "$scratch/${tree%%:*}.log"; exit 1; }
done
echo "ok: version $version written into a copy of the sources in $scratch/source"
