"""The screen as the X server shows it: one GetImage request on the root window (Xlib through
ctypes), the same pixels a person sees.

`xwd -root` is not used for this: the Wine windows carry a colour map other than the root's,
so xwd assembles the screen from the windows it finds, and it returned the property window's
colour palette as a black rectangle while a GetImage on the root at the same moment (and the
palette window's own image) held its cells.
"""
import ctypes
import ctypes.util

from drive_viewer_x11 import Failure  # the sessions' own failure (its folder is on the path)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_ALL_PLANES, _Z_PIXMAP = 0xFFFFFFFF, 2


def _xlib():
    name = ctypes.util.find_library("X11")
    if not name:
        raise Failure("reading the screen needs libX11")
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    xlib.XDisplayWidth.argtypes = xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    return xlib


def _shift(mask):
    return (mask & -mask).bit_length() - 1


def root_pixels(display, box):
    """The pixels of a box (x, y, w, h) of the screen, row by row, as (r, g, b) triples; the
    part of the box off the screen is left out."""
    xlib = _xlib()
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise Failure("cannot open the X display %s" % display)
    try:
        screen = xlib.XDefaultScreen(connection)
        x, y, w, h = box
        left, top = max(x, 0), max(y, 0)
        right = min(x + w, xlib.XDisplayWidth(connection, screen))
        bottom = min(y + h, xlib.XDisplayHeight(connection, screen))
        if right <= left or bottom <= top:
            return []
        found = xlib.XGetImage(connection, xlib.XDefaultRootWindow(connection), left, top, right - left,
                               bottom - top, _ALL_PLANES, _Z_PIXMAP)
        if not found:
            raise Failure("the X server gave no image of %s" % (box,))
        image = found.contents
        try:
            if image.bits_per_pixel != 32 or image.byte_order != 0:
                raise Failure("unexpected screen format: %d bits per pixel, byte order %d" %
                              (image.bits_per_pixel, image.byte_order))
            masks = (image.red_mask, image.green_mask, image.blue_mask)
            shifts = [_shift(m) for m in masks]
            data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
            pixels = []
            for row in range(image.height):
                start = row * image.bytes_per_line
                for word in memoryview(data[start:start + 4 * image.width]).cast("I"):
                    pixels.append(tuple((word & m) >> s for m, s in zip(masks, shifts)))
            return pixels
        finally:
            xlib.XFree(image.data)
            xlib.XFree(found)
    finally:
        xlib.XCloseDisplay(connection)
