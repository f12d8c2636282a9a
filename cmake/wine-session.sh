#!/bin/sh
# Starts or stops the Wine session of the build's prefix. Starting keeps a persistent
# wineserver and brings up Wine's background services once, with their output detached:
# otherwise the first test program would start them and they would hold its output
# pipe open, so test discovery would wait for them until it timed out.
#
# Starting also leaves one idle program running for the whole session. Wine closes the
# desktop as soon as its last program ends; a program that starts while the desktop is
# closing cannot open it and exits with status 1 before its main, which made tests run
# one after another fail at random. The idle program keeps the desktop open.
set -e
action="$1" prefix="$2"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
holder="$prefix/session-holder.pid"
wine64="$(cd "$(dirname "$0")" && pwd)/wine64.sh"
case "$action" in
  start)
    if [ -f "$holder" ] && kill -0 "$(cat "$holder")" 2>/dev/null; then exit 0; fi
    # A server left by the build (its test discovery runs programs) would refuse the
    # persistent one and leave the session without its idle program: end it first.
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    sh "$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1
    # A command interpreter waiting for input that never comes; setsid gives it its own
    # process group, which stop ends as a whole.
    setsid sh -c 'sleep 2147483647 | sh "$1" cmd.exe' holder "$wine64" </dev/null >/dev/null 2>&1 &
    echo $! > "$holder" ;;
  stop)
    if [ -f "$holder" ]; then kill -- -"$(cat "$holder")" 2>/dev/null || true; rm -f "$holder"; fi
    wineserver -k || true ;;
  *) echo "usage: wine-session.sh start|stop PREFIX" >&2; exit 2 ;;
esac
