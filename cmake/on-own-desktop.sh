#!/bin/sh
# on-own-desktop.sh BUILD PROGRAM [ARGUMENTS...]: runs a Windows program of the build under
# its Wine prefix on a desktop no other test process uses.
build="$1"; shift
exec sh "$build/wine-run.sh" "$build/bin/elvane-own-desktop.exe" "elvane-$(basename "$1" .exe)-$$" "$@"
