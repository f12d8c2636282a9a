#!/bin/sh
# Starts Wine's 64-bit loader with address-space randomisation turned off.
#
# Debian's Wine has no preloader, so the kernel alone lays out the loader: its heap starts
# anywhere in the gigabyte after the loader's image at 0x7d000000. Now and then the heap
# lands just below 0x7ffe0000, the page every Windows program must have its shared user
# data at, and grows over it before Wine reserves it; the program then dies before its
# main with "failed to map the shared user data". Without randomisation the heap always
# starts right after the image, 48 MB below that page. Where the personality cannot be
# changed, the loader starts as it is.
if setarch -R true 2>/dev/null; then
  exec setarch -R /usr/lib/wine/wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
