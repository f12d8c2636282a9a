#!/bin/sh
# Creates the build's private Wine prefix once: no Mono or Gecko installers, and the
# null graphics driver so windows, dialogs and GDI work without a display. A second
# argument names another driver (x11 for the prefix of the test that drives the viewer
# on an X server).
set -e
prefix="$1" driver="${2:-null}"
[ -n "$prefix" ] || { echo "usage: wine-prefix.sh PREFIX [GRAPHICS_DRIVER]" >&2; exit 2; }
if [ -f "$prefix/.elvane-ready" ]; then exit 0; fi
mkdir -p "$prefix"
wine64="$(cd "$(dirname "$0")" && pwd)/wine64.sh"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sh "$wine64" wineboot -i >/dev/null 2>&1
sh "$wine64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$driver" /f >/dev/null 2>&1
# A crashing test must end at once, not wait in the crash debugger: without a debugger of
# its own Wine still starts winedbg, whose crash dialog nobody answers; with the dialog off
# winedbg writes the backtrace to the test's output and ends the process.
sh "$wine64" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
sh "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.elvane-ready"
