#!/usr/bin/env bash
# Makes the project's 32-bit Wine prefix once (about half a minute); later runs find it ready.
# The prefix lives outside the source tree so that a fresh clone reuses it.
set -euo pipefail
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/floxa-wine}"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No display is needed to make a prefix; keep wineboot from asking for Mono or Gecko.
  WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# Xvfb has no window manager, and Wine would wait for one on every window shown or minimised;
# with unmanaged windows it places them itself at once.
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
# Readable in any locale. Wine draws the caption buttons and the menu's marks with Marlett and
# its texts with Tahoma, which Debian's fonts-wine brings; a prefix made before it was there has
# none of them, so they are copied into the prefix's own font folder. Outside a Japanese locale
# Wine finds the Japanese glyphs only through Tahoma's font link to "MS UI Gothic" (a list Wine
# rewrites whenever the code page changes), and the settings dialog asks for "ＭＳ 明朝": both
# names are given to the IPA fonts, as Wine's replacements, which no locale change touches.
if [ -d /usr/share/wine/fonts ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
fi
if ! grep -q '"MS UI Gothic"="IPAGothic"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  replacements='HKCU\Software\Wine\Fonts\Replacements'
  # The names go through the command line: a UTF-8 locale carries them whole.
  export LC_ALL=C.UTF-8
  DISPLAY= wine reg add "$replacements" /v 'ＭＳ 明朝' /d IPAMincho /f >/dev/null 2>&1
  DISPLAY= wine reg add "$replacements" /v 'MS Mincho' /d IPAMincho /f >/dev/null 2>&1
  DISPLAY= wine reg add "$replacements" /v 'MS UI Gothic' /d IPAGothic /f >/dev/null 2>&1
  wineserver -w
fi
echo "$WINEPREFIX"
