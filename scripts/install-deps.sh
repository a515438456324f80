#!/bin/bash
# Installs what building and testing the game needs on Debian 12, as root: the host and mingw-w64
# compilers, clang and lld (the win64-clang build), CMake, GoogleTest, Wine for 32- and 64-bit
# programs with its fonts, the X tools of the tests with a window manager (openbox), GTK 3 and the
# picture loaders of the Linux edition, its package checkers, the accessibility bus that its tests
# read, the headless GNOME Shell session (with Xwayland and the desktop portal) of its capture
# tests, and what the scripts call: gnuplot for the benchmark plot, git for the commit that reports
# name, zip for the release archive, python3-yaml for the check of its winget manifests, stress-ng
# for the CPU load of the stress run; clang with libFuzzer, and the packages of real pictures that
# the fuzzing and loading runs use.
# Does nothing when all of it is there.
set -u

# wine32:i386 comes with Wine, before the tests make any prefix: a prefix made without it runs
# no 32-bit program.
PACKAGES=(
  cmake make g++ libgtest-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
  clang lld llvm zip
  wine32:i386 wine wine64
  xvfb xdotool imagemagick x11-utils fonts-wine openbox wmctrl
  libx11-dev libxdamage-dev libxtst-dev
  gnuplot-nox git python3-yaml stress-ng
  libgtk-3-dev pkg-config webp-pixbuf-loader libavif-gdk-pixbuf heif-gdk-pixbuf
  desktop-file-utils appstream lintian dpkg-dev fakeroot
  at-spi2-core python3-pyatspi dbus
  gnome-shell mutter xwayland xdg-desktop-portal xdg-desktop-portal-gnome
  python3-gi gir1.2-gtk-3.0 libglib2.0-bin fonts-dejavu-core
  libclang-rt-14-dev libfuzzer-14-dev
  libsdl2-image-tests gnome-backgrounds imagemagick-6-doc
)

missing=()
for package in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
  [ "$status" = installed ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is installed"
  exit 0
fi

echo "install-deps: missing: ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
  echo "install-deps: run as root to install them (apt-get needs it)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: dpkg --add-architecture i386"
  dpkg --add-architecture i386 || exit 1
fi
echo "install-deps: apt-get update"
apt-get update -q || exit 1
echo "install-deps: apt-get install ${missing[*]}"
apt-get install -y -q --no-install-recommends "${missing[@]}" || exit 1
echo "install-deps: done"
