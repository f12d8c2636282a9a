#!/bin/sh
# `make run`: builds the sample project and opens it in the viewer. With a display
# (DISPLAY set) the viewer's window appears through Wine's X11 driver; without one the
# viewer renders the running start form into a PNG file, says where, and closes.
# Usage: run-viewer.sh PREFIX BIN SAMPLE_FOLDER
set -e
prefix="$1" bin="$2" sample="$3"
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
here="$(cd "$(dirname "$0")" && pwd)"
session="$here/../../cmake/wine-session.sh"
wine="$here/../../cmake/wine64.sh"

# The prefix's graphics driver is read when its desktop starts: set it with no session
# running, and put the null driver of the tests back afterwards.
graphics() {
  wineserver -k 2>/dev/null || true
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

status=0
if [ -n "$DISPLAY" ]; then graphics x11; fi
sh "$session" start "$prefix"
# The sample's procedures name the project's components and forms, which a form module
# cannot reach by name: the sample is built without them so that its forms run.
(cd "$bin" && "$wine" make-addressbook.exe "Z:$sample") || status=$?
if [ $status -eq 0 ]; then
  if [ -n "$DISPLAY" ]; then
    echo "Opening $sample/AddressBook.kvd in the viewer on $DISPLAY"
    (cd "$bin" && "$wine" KVVIEWER.exe "Z:$sample/AddressBook.kvd") || status=$?
  else
    echo "No DISPLAY: the viewer runs headless and renders the start form"
    (cd "$bin" && "$wine" KVVIEWER.exe /render "Z:$sample/AddressBook.png" "Z:$sample/AddressBook.kvd") || status=$?
    [ $status -eq 0 ] && echo "Open $sample/AddressBook.png to see it."
  fi
fi
sh "$session" stop "$prefix"
if [ -n "$DISPLAY" ]; then graphics null; fi
exit $status
