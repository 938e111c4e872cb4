#!/usr/bin/env bash
# Installs every Debian package that the builds and tests use, then makes the Wine prefix once.
# Safe to run again: apt skips what is there, and an existing prefix is kept.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  nasm
  # makensis writes the Windows setup program.
  nsis
  wine wine32:i386
  # Wine's 32-bit display driver lists the monitors that Xinerama reports only with this library,
  # which wine32 merely recommends.
  libxinerama1:i386
  xvfb x11-utils x11-apps xdotool imagemagick
  # A window manager on the Xvfb, for the player's tests under one.
  openbox
  pulseaudio pulseaudio-utils libpulse0:i386 sox python3-numpy python3-xlib
  # The benchmarks decode speech that espeak-ng says, through our encoder.
  espeak-ng
  fonts-ipafont fonts-noto-cjk
  # Marlett (caption buttons, menu marks) and Tahoma, the fonts Wine draws its own parts with,
  # which wine merely recommends; and a Japanese locale for the tests under code page 932.
  fonts-wine locales
  hyperfine python3 time
  pkg-config libpng-dev libimagequant-dev libsndfile1-dev libgif-dev ffmpeg
  # The data of sprite sheets that Aseprite and its kin export, which pack reads.
  nlohmann-json3-dev
  # The exported GIFs are held to the size gifsicle -O3 makes of them.
  gifsicle
  # The exported videos and GIFs are checked as two browsers show them, and the pages played in
  # both.
  chromium firefox-esr
  # The core as the pages' WebAssembly module; node runs the core's tests on it.
  emscripten nodejs
  # flxtool play and the XScreenSaver hack on Linux: SDL2 for the window and the sound, Xlib with
  # Xinerama for the hack's window and monitors, and the real XScreenSaver to test the hack in.
  libsdl2-dev libx11-dev libxinerama-dev xscreensaver
  # flxtool's manual page is read as man shows it.
  man-db groff-base
  # The Debian package: made with dpkg-dev's tools, checked by lintian, and used as a desktop uses
  # it: the MIME database and .desktop files (with xdg-mime's two readers, File::MimeInfo and gio),
  # and xscreensaver-settings read through the accessibility bus in a D-Bus session of its own.
  dpkg-dev lintian desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  hicolor-icon-theme dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  # The file managers' launchers are tried on a display with a window manager, as desktops have.
  openbox
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives the Japanese one. Listed in
# /etc/locale.gen, so that a later locale-gen keeps it.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

here=$(cd "$(dirname "$0")/../.." && pwd)
"$here/tools/scripts/wineprefix.sh"
