#!/bin/sh
# Starts or stops the Wine session of the build's prefix. Starting keeps a persistent
# wineserver and brings up Wine's background services once, with their output detached:
# otherwise the first test program would start them and they would hold its output
# pipe open, so test discovery would wait for them until it timed out.
set -e
action="$1" prefix="$2"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
  start)
    wineserver -p
    /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 ;;
  stop)
    wineserver -k || true ;;
  *) echo "usage: wine-session.sh start|stop PREFIX" >&2; exit 2 ;;
esac
