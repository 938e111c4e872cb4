#!/usr/bin/env bash
# Installs the Debian packages (as root, or through sudo) that one use of the project needs:
#   setup.sh          every build and every test: what test.sh runs
#   setup.sh demo     the Windows programs built and played under Wine: what demo.sh runs
#   setup.sh tool     flxtool and the XScreenSaver hack built natively, and nothing of Wine
# Safe to run again: what is there is skipped, and nothing is printed when nothing is missing.
set -euo pipefail

# One list in groups: a line "@group" puts the packages after it in that group. Every use takes
# "build"; "tool" and "demo" take their own group besides; the whole setup takes all of them.
packages=(
  @build
  cmake ninja-build

  @tool
  g++ pkg-config libstb-dev libpng-dev libimagequant-dev libsndfile1-dev libgif-dev
  # The data of sprite sheets that Aseprite and its kin export, which pack reads.
  nlohmann-json3-dev
  # flxtool play and the XScreenSaver hack on Linux: SDL2 for the window and the sound, Xlib with
  # Xinerama for the hack's window and monitors.
  libsdl2-dev libx11-dev libxinerama-dev

  @demo
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  nasm
  # makensis writes the Windows setup program, which the Windows build makes with the rest.
  nsis
  # The Windows build runs its own drawing programs (the demo, the icons) under Wine, and the build
  # configures its tests too: GoogleTest's source and Python.
  wine wine32:i386 googletest python3
  # Marlett (caption buttons, menu marks) and Tahoma, the fonts Wine draws its own parts with,
  # which wine merely recommends, and the Japanese fonts of the programs' texts.
  fonts-wine fonts-ipafont
  # Where there is no display the demo plays on Xvfb into a null sink, and leaves a screenshot and
  # a recording of it.
  xvfb x11-utils imagemagick pulseaudio pulseaudio-utils libpulse0:i386

  @tests
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Wine's 32-bit display driver lists the monitors that Xinerama reports only with this library,
  # which wine32 merely recommends.
  libxinerama1:i386
  x11-apps xdotool
  sox python3-numpy python3-xlib
  # The benchmarks decode speech that espeak-ng says, through our encoder.
  espeak-ng
  fonts-noto-cjk
  # A Japanese locale for the tests under code page 932.
  locales
  hyperfine time
  ffmpeg
  # The exported GIFs are held to the size gifsicle -O3 makes of them.
  gifsicle
  # The exported videos and GIFs are checked as two browsers show them, and the pages played in
  # both.
  chromium firefox-esr
  # The core as the pages' WebAssembly module; node runs the core's tests on it.
  emscripten nodejs
  # The real XScreenSaver to test the hack in.
  xscreensaver
  # flxtool's manual page is read as man shows it.
  man-db groff-base
  # The Debian package: made with dpkg-dev's tools, checked by lintian, and used as a desktop uses
  # it: the MIME database and .desktop files (with xdg-mime's two readers, File::MimeInfo and gio),
  # and xscreensaver-settings read through the accessibility bus in a D-Bus session of its own.
  dpkg-dev lintian desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  hicolor-icon-theme dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  # A window manager on the Xvfb, as desktops have: the player's tests under one, and the file
  # managers' launchers.
  openbox
)

use=${1:-all}
case "$use" in
  all) wanted=" build tool demo tests " ;;
  tool | demo) wanted=" build $use " ;;
  *) echo "usage: setup.sh [demo | tool]" >&2; exit 2 ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
group=
for p in "${packages[@]}"; do
  if [ "${p#@}" != "$p" ]; then group=${p#@}; continue; fi
  case "$wanted" in *" $group "*) ;; *) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing packages…"
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  {
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
      as_root dpkg --add-architecture i386
    fi
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
  } >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi

# Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives the Japanese one. Listed in
# /etc/locale.gen, so that a later locale-gen keeps it.
if [ "$use" = all ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
