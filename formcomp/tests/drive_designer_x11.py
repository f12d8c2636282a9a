#!/usr/bin/env python3
"""The form designer used as a person uses it: the test workbench (designer-workbench.exe)
on an X server of its own (Xvfb) through Wine's X11 driver, driven with real key presses and
mouse clicks (xdotool). Each step is checked from the engine's own answers (the workbench
writes its form's state when a file beside the project asks for it) and from the screen as
the X server shows it (GetImage on the root window).

Waits poll for a window or a state with a bound, never sleep for a fixed time.

Two sessions, each on a project of its own: "design" (placing, selecting and moving controls,
the design clipboard, the property window with the colour and font dialogs) and "debug" (a
control's script opened by a double click, find and replace, a breakpoint, the variable
window); each saves, reopens and compares.

Usage: drive_designer_x11.py BUILD_DIR SOURCE_DIR [design|debug]. Exits 77 (skipped) when no
X server can be started here.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "hosts", "viewer", "tests"))
import drive_viewer_x11 as x11  # noqa: E402  the X server, the prefix, screenshots and xdotool
from x11_root_image import root_pixels  # noqa: E402

Failure, wait_for, dark_pixels = x11.Failure, x11.wait_for, x11.dark_pixels

MAIN = "^Designer Workbench$"


def within(seconds, probe):
    """Polls PROBE for at most SECONDS; its last answer."""
    end = time.monotonic() + seconds
    while True:
        value = probe()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)

PALETTE = "^Controls$"
PROPERTIES = "^PropertySheet$"
SCRIPTS = "^Script Editor"


class State:
    """The workbench's report of its form, parsed."""

    def __init__(self, text):
        self.objects, self.scripts, self.palette, self.rows = [], {}, {}, []
        self.surface = self.list = self.value = None
        self.list_bottom, current = None, -1  # the property list's client bottom (screen) and chosen row
        self.debugger = False
        self.script_editor = None  # (class, enabled, text) of its lists and edit field
        self.palette_popup = None  # the property window's colour palette, when it is open
        self.variables = None  # (caption, owner's caption, lines) of the variable window
        self.finder, self.find_parts = None, {}  # the find window's title, its parts by text
        self.input = None  # (workbench enabled, capture, active window, focus, Shift/Ctrl/Alt down)
        self.pointer = None  # the screen point of the pointer as the workbench's input last took it
        self.text = text
        for line in text.splitlines():
            part = line.split("|")
            kind = part[0]
            if kind == "object":
                left, top, right, bottom = (int(v) for v in part[3].split(","))
                self.objects.append({"name": part[1], "class": part[2], "rect": (left, top, right, bottom),
                                     "tab": int(part[4]), "selected": part[5] == "1", "text": part[6],
                                     "back": part[7], "font": part[8]})
            elif kind == "script":
                self.scripts[(part[1], part[2])] = "|".join(part[3:])
            elif kind == "palette":
                self.palette[part[1]] = tuple(int(v) for v in part[2].split(","))
            elif kind == "surface":
                self.surface = tuple(int(v) for v in part[1].split(","))
            elif kind == "propertylist":
                corner = tuple(int(v) for v in part[1].split(","))
                self.list = (corner, int(part[2]), int(part[3]), int(part[4]))
                self.list_bottom, current = int(part[5]), int(part[6])
            elif kind == "row":
                self.rows.append(part[2])
            elif kind == "valuefield":
                self.value = {"rect": tuple(int(v) for v in part[1].split(",")), "focus": part[2] == "1",
                              "selection": tuple(int(v) for v in part[3].split(",")), "text": "|".join(part[4:])}
            elif kind == "scripteditor":
                self.script_editor = [tuple(p.split(":", 2)) for p in part[1:]]
            elif kind == "debugger":
                self.debugger = part[1] == "1"
            elif kind == "colourpalette":
                self.palette_popup = tuple(int(v) for v in part[1].split(","))
            elif kind == "variables":
                self.variables = (part[1], part[2], part[3:])
            elif kind == "finder":
                self.finder = part[1]
            elif kind == "input":
                self.input = (part[1] == "1", part[2], part[3], part[4], part[5])
            elif kind == "pointer":
                self.pointer = tuple(int(v) for v in part[1].split(","))
            elif kind == "findpart":
                self.find_parts[part[1]] = tuple(int(v) for v in part[2].split(","))
        self.current_row = self.rows[current] if 0 <= current < len(self.rows) else None

    def controls(self):
        return self.objects[1:]  # entry 0 is the form object

    def named(self, name):
        for entry in self.objects:
            if entry["name"] == name:
                return entry
        raise Failure("no object named %s in %s" % (name, [o["name"] for o in self.objects]))

    def layout(self):
        """What a save and a reopening must keep of each control."""
        return sorted((o["name"], o["class"], o["rect"], o["tab"], o["text"], o["back"], o["font"])
                      for o in self.controls())


class Session:
    def __init__(self, desktop, project):
        self.desktop, self.project = desktop, project
        self.state_file = project + ".state"
        self.main = None

    def report(self):
        """Asks the workbench for its state: a file beside the project asks (the workbench
        looks for it ten times a second, also while the debugger holds a form)."""
        if os.path.exists(self.state_file):
            os.remove(self.state_file)
        open(self.project + ".ask", "w").close()
        wait_for("the workbench's report", lambda: os.path.exists(self.state_file))
        with open(self.state_file, encoding="latin-1") as f:
            return State(f.read())

    def until(self, what, check):
        """Asks for reports until CHECK accepts one; answers that report."""
        return wait_for(what, lambda: (lambda s: s if check(s) else None)(self.report()))

    def on_surface(self, state, x, y):
        return state.surface[0] + x, state.surface[1] + y

    def screen_box(self, state, name):
        left, top, right, bottom = state.named(name)["rect"]
        x, y = self.on_surface(state, left, top)
        return x + 3, y + 3, right - left - 6, bottom - top - 6

    def centre(self, state, name):
        left, top, right, bottom = state.named(name)["rect"]
        return self.on_surface(state, (left + right) // 2, (top + bottom) // 2)

    def move(self, x, y):
        self.desktop.xdotool("mousemove", str(x), str(y))

    def click(self, x, y, repeat=1):
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(repeat), "--delay", "80", "1")

    def drag(self, start, end, modifier=None):
        """Button down at START, two moves, button up at END (with a key held)."""
        middle = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        if modifier:
            self.desktop.xdotool("keydown", modifier)
        self.desktop.xdotool("mousemove", str(start[0]), str(start[1]), "mousedown", "1")
        for x, y in (middle, end):
            self.desktop.xdotool("mousemove", str(x), str(y))
        self.desktop.xdotool("mouseup", "1")
        if modifier:
            self.desktop.xdotool("keyup", modifier)

    def screen(self, box):
        """The pixels of a box (x, y, w, h) of the screen, as (r, g, b) triples."""
        return root_pixels(self.desktop.display, box)

    def rows_in_view(self, state):
        """The first and the last property row the list shows whole."""
        (_, top), height, first, _ = state.list
        return first, first + (state.list_bottom - top) // height - 1

    def row_centre(self, state, name, x_offset=20):
        (left, top), height, first, _ = state.list
        if name not in state.rows:
            raise Failure("the property window lists no %s: %s" % (name, state.rows))
        shown = self.rows_in_view(state)
        if not shown[0] <= state.rows.index(name) <= shown[1]:
            raise Failure("the property list shows rows %s, not %s: a click there would miss it" % (
                state.rows[shown[0]:shown[1] + 1], name))
        return left + x_offset, top + (state.rows.index(name) - first) * height + height // 2

    def choose_row(self, state, name, what="", ready=lambda st: True):
        """Chooses the property row NAME as a person does: a click on it where the list shows
        it; otherwise a click on the nearest row in view, then Down or Up (the list scrolls
        with the choice) until it is chosen. Answers the first report with NAME chosen that
        READY accepts (WHAT names that state)."""
        if name not in state.rows:
            raise Failure("the property window lists no %s: %s" % (name, state.rows))
        index = state.rows.index(name)
        first, last = self.rows_in_view(state)
        nearest = min(max(index, first), last)
        self.click(*self.row_centre(state, state.rows[nearest]))
        if nearest != index:
            self.until("the %s row chosen" % state.rows[nearest], lambda st: st.current_row == state.rows[nearest])
            key = "Down" if index > nearest else "Up"
            for _ in range(abs(index - nearest)):
                self.desktop.keys(key)
        return self.until("the %s row chosen%s" % (name, what), lambda st: st.current_row == name and ready(st))


BUTTON, TEXT_BOX = "KVPushButton", "KVEdit"  # the base controls' classes


def palette_centre(state, cls):
    left, top, right, bottom = state.palette[cls]
    return (left + right) // 2, (top + bottom) // 2


def place_controls(s):
    """A button by a click and a text box by a drag, both from the palette."""
    first = s.until("the designer's tool windows", lambda st: st.surface and st.palette)
    if BUTTON not in first.palette or TEXT_BOX not in first.palette:
        raise Failure("the palette has no button or text box: %s" % sorted(first.palette))
    button, text = BUTTON, TEXT_BOX
    s.click(*palette_centre(first, button))
    s.click(*s.on_surface(first, 24, 24))
    placed = s.until("the placed button", lambda st: len(st.controls()) == 1)
    s.click(*palette_centre(placed, text))
    s.drag(s.on_surface(placed, 150, 30), s.on_surface(placed, 270, 56))
    both = s.until("the drawn text box", lambda st: len(st.controls()) == 2)
    b, t = both.controls()
    if b["class"] != button or t["class"] != text:
        raise Failure("placed %s and %s" % (b["class"], t["class"]))
    if t["rect"] != (150, 30, 270, 56):
        raise Failure("the drawn text box lies at %s" % (t["rect"],))
    if b["rect"][:2] != (24, 24):
        raise Failure("the clicked button lies at %s" % (b["rect"],))
    return both


def band_select_and_move(s, before):
    """A rubber band around both selects both; arrows and a snapping mouse drag move them."""
    s.drag(s.on_surface(before, 8, 8), s.on_surface(before, 300, 90))
    banded = s.until("both selected", lambda st: all(o["selected"] for o in st.controls()))
    s.desktop.keys("Right", "Right", "Down")
    # Two steps right and one down: the report waited for shows all three keys done.
    moved = s.until("the arrow move", lambda st: all(
        now["rect"][0] > was["rect"][0] and now["rect"][1] > was["rect"][1]
        for was, now in zip(banded.controls(), st.controls())))
    dx = moved.controls()[0]["rect"][0] - banded.controls()[0]["rect"][0]
    dy = moved.controls()[0]["rect"][1] - banded.controls()[0]["rect"][1]
    for was, now in zip(banded.controls(), moved.controls()):
        if tuple(n - w for n, w in zip(now["rect"], was["rect"])) != (dx, dy, dx, dy) or dx <= 0 or dy <= 0:
            raise Failure("the arrows moved %s to %s" % (was["rect"], now["rect"]))
    # Snapping on (Format > Snap to Grid, Ctrl+Shift+G), the group dragged by the button lands on the grid.
    s.desktop.keys("ctrl+shift+g")
    start = s.centre(moved, moved.controls()[0]["name"])
    s.drag(start, (start[0] + 37, start[1] + 23))
    snapped = s.until("the drag", lambda st: st.controls()[0]["rect"] != moved.controls()[0]["rect"])
    left, top = snapped.controls()[0]["rect"][:2]
    if left % 12 or top % 18:
        raise Failure("the dragged button is off the grid at %d,%d" % (left, top))
    return snapped


def copy_paste_cut_undo(s, before):
    """Copy and paste make two more controls; cutting them and undoing brings them back
    with their places, names and tab indexes."""
    s.desktop.keys("ctrl+c", "ctrl+v")
    pasted = s.until("the pasted controls", lambda st: len(st.controls()) == 4)
    kept = pasted.layout()
    s.desktop.keys("ctrl+x")
    s.until("the cut", lambda st: len(st.controls()) == 2)
    s.desktop.keys("ctrl+z")
    back = s.until("the undo", lambda st: len(st.controls()) == 4)
    if back.layout() != kept:
        raise Failure("undo brought back %s, not %s" % (back.layout(), kept))
    return back


def property_window(s, before):
    """The button chosen, the property window names its rows in a column of its own; a new
    Caption typed there shows on the button."""
    button = before.controls()[0]["name"]
    s.click(*s.centre(before, button))
    chosen = s.until("the button's properties", lambda st: st.list and "Caption" in st.rows
                     and [o["selected"] for o in st.controls()].count(True) == 1)
    s.click(*s.row_centre(chosen, "Caption"))
    row = s.until("the Caption row's value field", lambda st: st.value is not None)
    column = row.value["rect"][0] - row.list[0][0]
    if column < 100:
        raise Failure("the name column is %d pixels wide" % column)
    name_x, name_y = s.row_centre(row, row.rows[0], 0)
    names = s.screen((name_x + 2, name_y - row.list[1] // 2 + 2, column - 6, row.list[1] - 4))
    if dark_pixels(names) < 15:
        raise Failure("the name column shows no names")
    face = s.screen(s.screen_box(row, button))
    left, top, right, bottom = row.value["rect"]
    s.click((left + right) // 2, (top + bottom) // 2)
    s.desktop.keys("End", "shift+Home")
    s.desktop.type("Press me")
    s.desktop.keys("Return")
    typed = s.until("the new caption", lambda st: st.named(button)["text"] == "Press me")
    wait_for("the new caption on the button", lambda: s.screen(s.screen_box(typed, button)) != face)
    return typed


def cut_in_value_field(s, before):
    """With the focus in the value field, Cut takes its text and leaves the control; Undo
    brings the text back."""
    left, top, right, bottom = before.value["rect"]
    s.click((left + right) // 2, (top + bottom) // 2)
    s.desktop.keys("End", "shift+Home")
    s.until("the selected caption", lambda st: st.value and st.value["focus"] and st.value["selection"] == (0, 8))
    s.desktop.keys("ctrl+x")
    cut = s.until("the cut text", lambda st: st.value and st.value["text"] == "")
    if len(cut.controls()) != len(before.controls()):
        raise Failure("Cut in the value field took a control: %d of %d left" % (len(cut.controls()),
                                                                            len(before.controls())))
    if s.desktop.clipboard() != "Press me":
        raise Failure("the clipboard holds %r" % s.desktop.clipboard())
    s.desktop.keys("ctrl+z")
    s.until("the text back", lambda st: st.value and st.value["text"] == "Press me")
    s.desktop.keys("Return")
    return s.until("the caption kept", lambda st: st.named(before.controls()[0]["name"])["text"] == "Press me")


def centre_of(box):
    left, top, right, bottom = box
    return (left + right) // 2, (top + bottom) // 2


def report_lines(state, kind):
    """The report's lines of one kind, each split at "|" without the kind."""
    return [line.split("|")[1:] for line in state.text.splitlines() if line.split("|", 1)[0] == kind]


def box_of(text):
    return tuple(int(v) for v in text.split(","))


def menu_box(state, kind, text):
    """The screen box of a workbench menu title ("menu") or of an item of the open menu
    ("menuitem") whose text starts with TEXT; None while there is none."""
    for found, box in report_lines(state, kind):
        if found.startswith(text):
            return box_of(box)
    return None


def choose_from_menu(s, state, title, item):
    """A click on a menu title of the workbench, then one on an item of the menu it opens."""
    title_box = menu_box(state, "menu", title)
    if not title_box:
        raise Failure("the workbench has no menu %s: %s" % (title, report_lines(state, "menu")))
    s.click(*centre_of(title_box))
    opened = s.until("the %s menu open" % title, lambda st: menu_box(st, "menuitem", item))
    s.click(*centre_of(menu_box(opened, "menuitem", item)))


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class XCursor:
    """The pointer's image as the X server shows it, read with the XFIXES extension."""

    def __init__(self, display):
        names = [ctypes.util.find_library(n) for n in ("X11", "Xfixes")]
        if not all(names):
            raise Failure("reading the X cursor needs libX11 and libXfixes")
        self.xlib, self.xfixes = (ctypes.CDLL(n) for n in names)
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int)]
        self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.connection = self.xlib.XOpenDisplay(display.encode())
        major, minor = ctypes.c_int(6), ctypes.c_int(0)
        if not self.connection or not self.xfixes.XFixesQueryVersion(self.connection, ctypes.byref(major),
                                                                      ctypes.byref(minor)):
            raise Failure("the X server %s answers no XFIXES query" % display)

    def image(self):
        """(hot spot x, hot spot y, width, height, ARGB pixels) of the cursor shown now."""
        found = self.xfixes.XFixesGetCursorImage(self.connection)
        if not found:
            return None
        c = found.contents
        image = (c.xhot, c.yhot, c.width, c.height, tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
        self.xlib.XFree(found)
        return image

    def close(self):
        self.xlib.XCloseDisplay(self.connection)


def surface_size(state):
    sizes = report_lines(state, "surfacesize")
    if not sizes:
        raise Failure("the workbench reports no surface size")
    return box_of(sizes[0][0])


def cursor_at(s, cursor, what, place, unlike):
    """The X cursor over PLACE once it shows another image than UNLIKE and keeps it for a
    third of a second. Until the workbench has taken the pointer's arrival from its input,
    the X server shows whatever that window showed last (a sizing arrow left from an
    earlier step, under load for a good while), so the reading starts once the workbench
    reports the pointer there. A window that appears under a resting pointer (a handle
    shown late under load) gets no motion, so the pointer is nudged within the place while
    it waits."""
    x, y = place
    s.move(x, y)
    s.until("the workbench to take the pointer to %d,%d" % (x, y), lambda st: st.pointer == (x, y))
    seen, since, moved = None, 0.0, time.monotonic()

    def probe():
        nonlocal seen, since, moved
        now, image = time.monotonic(), cursor.image()
        if not image or image == unlike:
            seen = None
            if now - moved > 1.0:
                s.move(x + 1, y + 1)
                s.move(x, y)
                moved = now
            return None
        if image != seen:
            seen, since = image, now
        return image if now - since >= 0.3 else None

    return wait_for(what, probe)


def cursor_after_placing(s, before):
    """Armed for a button, the bare surface shows the placing cursor; once a click has
    placed the button, each of its handles shows the sizing arrow of its side (the corners
    of one diagonal alike, the two sides of one axis alike: four shapes) and the bare surface
    shows neither the placing cursor nor a sizing arrow. The cursor is the X server's, as the
    screen shows it. The button is cut again."""
    width, height = surface_size(before)
    spot = (20, max(o["rect"][3] for o in before.controls()) + 20)
    bare = (width - 8, height - 8)
    if spot[1] + 60 > height or any(o["rect"][2] >= bare[0] and o["rect"][3] >= bare[1] for o in before.controls()):
        raise Failure("no bare room on the %dx%d surface beside %s" % (width, height, before.layout()))
    cursor = XCursor(s.desktop.display)
    try:
        s.click(*palette_centre(before, BUTTON))
        over_palette = cursor.image()
        placing = cursor_at(s, cursor, "the placing cursor", s.on_surface(before, *spot), over_palette)
        s.click(*s.on_surface(before, *spot))
        placed = s.until("the placed button", lambda st: len(st.controls()) == len(before.controls()) + 1)
        left, top, right, bottom = placed.controls()[-1]["rect"]
        middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
        handles = {1: (left, top), 2: (right, top), 3: (right, bottom), 4: (left, bottom),
                   5: (left, middle_y), 6: (right, middle_y), 7: (middle_x, top), 8: (middle_x, bottom)}
        shown, previous = {}, placing
        # Each next place shows another shape than the one before it (the click leaves the
        # pointer where it placed the button: the tour starts on the bare surface).
        for where in ("bare", 1, 2, 3, 4, 5, 7, 6, 8):
            shown[where] = previous = cursor_at(
                s, cursor, "the cursor over %s to change" % ("the bare surface" if where == "bare" else "handle %d" % where),
                s.on_surface(placed, *(bare if where == "bare" else handles[where])), previous)
    finally:
        cursor.close()
    pairs = ((1, 3), (2, 4), (5, 6), (7, 8))
    if any(shown[a] != shown[b] for a, b in pairs):
        raise Failure("handles of one direction show different cursors: %s" % [a for a, b in pairs if shown[a] != shown[b]])
    shapes = [placing] + [shown[w] for w in (1, 2, 5, 7, "bare")]
    if len(set(shapes)) != len(shapes):
        raise Failure("the placing cursor, the four sizing arrows and the surface's cursor are not six shapes")
    s.desktop.keys("ctrl+x")
    return s.until("the placed button cut again", lambda st: st.layout() == before.layout())


def cut_from_the_edit_menu(s, before):
    """Text selected in the value field, Edit > Cut chosen with the mouse from the
    workbench's menu cuts that text and leaves the control; Edit > Undo, chosen the same
    way, brings the text back."""
    controls = len(before.controls())
    s.click(*centre_of(before.value["rect"]))
    s.desktop.keys("End", "shift+Home")
    selected = s.until("the selected caption", lambda st: st.value and st.value["focus"] and st.value["selection"] == (0, 8))
    choose_from_menu(s, selected, "&Edit", "Cu&t")
    cut = s.until("the text cut or a control", lambda st: (st.value and st.value["text"] == "") or len(st.controls()) != controls)
    if len(cut.controls()) != controls:
        raise Failure("Edit > Cut from the menu took a control: %d of %d left" % (len(cut.controls()), controls))
    if s.desktop.clipboard() != "Press me":
        raise Failure("the clipboard holds %r" % s.desktop.clipboard())
    choose_from_menu(s, cut, "&Edit", "&Undo")
    back = s.until("the text back", lambda st: st.value and st.value["text"] == "Press me")
    s.click(*centre_of(back.value["rect"]))
    s.desktop.keys("Return")
    return s.until("the caption kept", lambda st: st.named(before.controls()[0]["name"])["text"] == "Press me"
                   and len(st.controls()) == controls)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def menu_bar_clear(state, when):
    """No tool window covers a title of the workbench's menu bar: each stays in reach of the
    mouse (Run > Step and End at a debugger stop)."""
    windows = {kind: box_of(box) for kind, box in report_lines(state, "window")}
    titles = [(title, box_of(box)) for title, box in report_lines(state, "menu")]
    if not titles:
        raise Failure("the workbench reports no menu titles")
    covered = [(kind, title) for kind, box in windows.items() if kind not in ("workbench", "form")
               for title, place in titles if overlaps(box, place)]
    if covered:
        raise Failure("%s: tool windows cover the menu bar (window, title): %s; places %s" % (when, covered, windows))
    return windows


def set_variant_at_stop(s, stopped):
    """At the stop, Greeting, never declared and so a Variant, is listed with its one mark;
    a text typed over its value in the variable window becomes its value."""
    lines = stopped.variables[2]
    names = [line.split("\t")[0] for line in lines]
    if "Greetingv" not in names:
        raise Failure("the Variant Greeting is not listed with its mark: %s" % lines)
    rows = dict(report_lines(stopped, "variablerow"))
    row = rows.get(str(names.index("Greetingv")))
    if not row:
        raise Failure("the variable window reports no place for its rows")
    left, top, right, bottom = box_of(row)
    s.click(left + (100 + right - left) // 2, (top + bottom) // 2)  # the value column starts at 100
    s.until("the value in its edit field", lambda st: report_lines(st, "variableedit") == [["1"]])
    s.desktop.keys("End", "shift+Home")
    s.desktop.type("Hi there")
    s.desktop.keys("Return")
    set_ = s.until("the Variant's new value", lambda st: st.variables and "Greetingv\tHi there" in st.variables[2])
    # The debugger's keys are the script editor's: the focus goes back there.
    left, top, right, bottom = box_of(dict(report_lines(set_, "window"))["scripts"])
    s.click((left + right) // 2, top + (bottom - top) * 2 // 3)
    return set_


def stop_place(state):
    """(caret line, i, Total) at a stop: the line shown and the loop's two Variants."""
    values = dict(line.split("\t", 1) for line in state.variables[2] if "\t" in line) if state.variables else {}
    caret = report_lines(state, "scriptcaret")
    return (int(caret[0][0]) if caret else None, values.get("iv"), values.get("Totalv"))


def step_through_the_loop(s, stopped):
    """Three Step Into presses (F8) from the breakpoint in the loop's body: each runs one
    statement and stops at the next, round the loop."""
    seen = [stop_place(stopped)]
    for want in ((3, "1", "1"), (2, "2", "1"), (3, "2", "3")):
        s.desktop.keys("F8")
        seen.append(stop_place(s.until("the stop after the step %d from %s" % (len(seen), seen),
                                       lambda st: st.debugger and stop_place(st) != seen[-1])))
        if seen[-1] != want:
            raise Failure("stepping stopped at (line, i, Total) %s, expected %s" % (seen, want))
    return seen


def bad_value_on_the_screen(s, before):
    """A value the button's Left cannot take ("-") typed and entered: the "Bad value" popup
    under the field shows on the screen (the root window, not only its own window); a key
    closes it and the old value typed again is kept."""
    button = before.controls()[0]["name"]
    chosen = select_only(s, before, button, "Left")
    row = s.choose_row(chosen, "Left", " with its value field",
                       lambda st: st.value is not None and st.value["text"].strip().isdigit())
    kept = row.value["text"]
    s.click(*centre_of(row.value["rect"]))
    s.desktop.keys("End", "shift+Home")
    s.desktop.type("-")
    s.desktop.keys("Return")
    popup = s.desktop.window("^Bad value$")
    geometry = dict(line.split("=") for line in s.desktop.xdotool("getwindowgeometry", "--shell", popup).stdout.split())
    box = tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    wait_for("the Bad value popup on the screen",
             lambda: (lambda px: px and px.count((0, 0, 0)) < len(px) // 2 and len(set(px)) > 2)(s.screen(box)))
    s.desktop.keys("shift")
    wait_for("the popup to close", lambda: not s.desktop.windows("^Bad value$"))
    s.desktop.keys("End", "shift+Home")
    s.desktop.type(kept)
    s.desktop.keys("Return")
    return s.until("Left kept", lambda st: st.named(button)["rect"] == before.named(button)["rect"]
                   and st.value is not None and st.value["text"] == kept)


def select_only(s, state, name, row):
    """A click on the control: it alone is selected and the property window lists ROW."""
    s.click(*s.centre(state, name))
    return s.until("%s's properties" % name, lambda st: st.list and row in st.rows and st.named(name)["selected"]
                   and [o["selected"] for o in st.controls()].count(True) == 1)


def set_dialog_field(s, mnemonic, value):
    """A dialog's field reached by its label's key, its text replaced."""
    s.desktop.keys(mnemonic, "End", "shift+Home")
    s.desktop.type(value)


CHOSEN_COLOUR = (30, 160, 90)


def colour_through_dialog(s, before):
    """The text box's BackColor: the palette opened from the value field, its right click
    opens the colour dialog, the colour given there becomes the palette's first custom
    colour, and a click on it gives the text box that colour, which it shows."""
    box = before.controls()[1]["name"]
    chosen = select_only(s, before, box, "BackColor")
    row = s.choose_row(chosen, "BackColor", " with its value field",
                       lambda st: st.value is not None and st.value["text"].startswith("&H"))
    # The row's drop button, pressed with the mouse, opens the palette; the screen (the root
    # window, not the palette's own window) shows its cells.
    s.click(row.list[3] - row.list[1] // 2, s.row_centre(row, "BackColor")[1])
    opened = s.until("the colour palette", lambda st: st.palette_popup)
    left, top, right, bottom = opened.palette_popup
    wait_for("the colour palette's cells on the screen",
             lambda: len(set(s.screen((left, top, right - left, bottom - top)))) > 16)
    x, y = centre_of(opened.palette_popup)
    s.desktop.xdotool("mousemove", str(x), str(y), "click", "3")
    dialog = s.desktop.window("^Color$")
    s.desktop.xdotool("windowactivate", "--sync", dialog)
    for key, value in zip(("alt+r", "alt+g", "alt+b"), CHOSEN_COLOUR):
        set_dialog_field(s, key, str(value))
    s.desktop.keys("alt+a", "Return")
    wait_for("the colour dialog to close", lambda: not s.desktop.windows("^Color$"))
    left, top, right, bottom = s.until("the palette again", lambda st: st.palette_popup).palette_popup
    cell_w, cell_h = (right - left) // 16, (bottom - top) // 4
    s.click(left + cell_w // 2, top + 3 * cell_h + cell_h // 2)  # the first custom colour
    red, green, blue = CHOSEN_COLOUR
    want = "%02X%02X%02X" % (blue, green, red)
    coloured = s.until("the text box's new BackColor", lambda st: st.named(box)["back"] == want)
    wait_for("the text box in its new colour",
             lambda: s.screen(s.screen_box(coloured, box)).count(CHOSEN_COLOUR) > 50)
    return coloured


def font_through_dialog(s, before):
    """The button's font: the FontName row's button opens the font dialog; a size and a
    style chosen there become the button's font."""
    button = before.controls()[0]["name"]
    chosen = select_only(s, before, button, "FontName")
    row = s.choose_row(chosen, "FontName")
    _, y = s.row_centre(row, "FontName")
    s.click(row.list[3] - row.list[1] // 2, y)
    dialog = s.desktop.window("^Font$")
    s.desktop.xdotool("windowactivate", "--sync", dialog)
    set_dialog_field(s, "alt+s", "14")
    s.desktop.keys("Return")
    wait_for("the font dialog to close", lambda: not s.desktop.windows("^Font$"))
    return s.until("the button's new font size", lambda st: st.named(button)["font"].split(",")[1] == "14")


def script_on_double_click(s, before):
    """A double click on the button opens its Click procedure in the script editor; a click
    into its text and typed lines are the procedure's body."""
    button = before.controls()[0]["name"]
    x, y = s.centre(before, button)
    s.click(x, y, repeat=2)
    shown = s.until("the script editor on the button's Click",
                    lambda st: st.script_editor and [p[2] for p in st.script_editor[:2]] == [button, "Click"])
    if not all(p[1] == "1" for p in shown.script_editor):
        raise Failure("the script editor's windows are disabled: %s" % (shown.script_editor,))
    editor = s.desktop.window(SCRIPTS)
    geometry = s.desktop.xdotool("getwindowgeometry", "--shell", editor).stdout
    place = dict(line.split("=") for line in geometry.split())
    s.click(int(place["X"]) + int(place["WIDTH"]) // 2, int(place["Y"]) + int(place["HEIGHT"]) * 2 // 3)
    lines = script_lines(before)
    s.desktop.type("\n".join(lines))
    return s.until("the typed lines in the script editor", lambda st: all(line in st.script_editor[2][2] for line in lines))


def script_lines(state):
    return ['Greeting = "Hello"', 'For i = 1 To 3', 'Total = Total + i', 'Next i',
            '%s.Text = Greeting' % state.controls()[1]["name"]]


def find_and_replace(s, before):
    """Edit > Replace in the script editor: a word found and replaced everywhere; the end of
    the script is reported in a box, which Enter answers."""
    s.desktop.keys("ctrl+h")
    opened = s.until("the replace window", lambda st: st.finder == "Find and Replace" and "Replace &All" in st.find_parts)
    s.desktop.type("Hello")
    s.click(*centre_of(opened.find_parts["Re&place:"]))
    s.desktop.keys("Tab")
    s.desktop.type("World")
    s.click(*centre_of(opened.find_parts["Replace &All"]))
    # The search tells that it reached the end of the script, in a box with the window's
    # title; Enter answers it.
    boxes = wait_for("the end-of-script box", lambda: (lambda found: found if len(found) > 1 else None)(
        s.desktop.windows("^Find and Replace$", visible=False)))
    s.desktop.xdotool("windowactivate", "--sync", boxes[-1])
    s.desktop.keys("Return")
    wait_for("the box to close", lambda: len(s.desktop.windows("^Find and Replace$", visible=False)) == 1)
    replaced = s.until("the replaced word", lambda st: 'Greeting = "World"' in st.script_editor[2][2])
    s.click(*centre_of(opened.find_parts["Cancel"]))
    s.until("the replace window to close", lambda st: st.finder is None)
    return replaced


def debug_at_breakpoint(s, before):
    """The button's Click procedure opened by a double click; a breakpoint (F9) in the loop's
    body; Debug (Ctrl+F5); a click on the running button stops there, and the variable
    window (owned by the workbench) shows the variables once Shift+F9 shows it. A text typed
    there becomes the Variant's value; three Step Into presses walk the loop; Continue
    (Shift+F5) stops at the breakpoint's next hit and then runs the rest, without the
    variable window, so the text box shows the value set. Run > End, chosen with the mouse, designs again with the script
    editor back. The palette is away during the run, and no tool window covers the menu bar
    at the stop."""
    button, box = before.controls()[0]["name"], before.controls()[1]["name"]
    s.click(*s.centre(before, button), repeat=2)
    s.until("the button's Click procedure", lambda st: st.script_editor and [p[2] for p in st.script_editor[:2]] == [button, "Click"])
    editor = s.desktop.window(SCRIPTS)
    geometry = s.desktop.xdotool("getwindowgeometry", "--shell", editor).stdout
    place = dict(line.split("=") for line in geometry.split())
    s.click(int(place["X"]) + int(place["WIDTH"]) // 2, int(place["Y"]) + int(place["HEIGHT"]) * 2 // 3)
    s.desktop.keys("ctrl+Home", "Down", "Down", "F9", "ctrl+F5")  # the breakpoint in the loop's body
    running = s.until("the running form", lambda st: not st.script_editor or not st.list)
    if "palette" in dict(report_lines(running, "window")):
        raise Failure("the palette stays shown while the form runs")
    s.click(*s.centre(before, button))
    # At the stop the script editor shows the stopped procedure.
    s.until("the stop at the breakpoint", lambda st: st.debugger and st.script_editor
            and [p[2] for p in st.script_editor[:2]] == [button, "Click"])
    s.desktop.keys("shift+F9")  # the script editor, focused at the stop, opens the variable window
    stopped = s.until("the variable window", lambda st: st.variables)
    caption, owner, lines = stopped.variables
    if caption != "Variables" or owner != "Designer Workbench":
        raise Failure("the variable window is %r owned by %r" % (caption, owner))
    if not any("Greeting" in line and "World" in line for line in lines):
        raise Failure("the variable window shows %s" % lines)
    if stop_place(stopped)[:2] != (2, "1"):
        raise Failure("the stop at the breakpoint shows (line, i, Total) %s" % (stop_place(stopped),))
    menu_bar_clear(stopped, "at the stop")
    stopped = set_variant_at_stop(s, stopped)
    step_through_the_loop(s, stopped)
    at_stop = s.screen(s.screen_box(before, box))
    s.desktop.keys("shift+F5")  # to the breakpoint's last hit
    s.until("the breakpoint's next hit", lambda st: st.debugger and stop_place(st) == (2, "3", "3"))
    s.desktop.keys("shift+F5")
    # The variable window's values were the stop's: the resume closes it.
    s.until("the run going on without the variable window", lambda st: not st.debugger and not st.variables)
    s.until("the text box showing the value set at the stop", lambda st: st.named(box)["text"] == "Hi there")
    wait_for("the text box's new text", lambda: s.screen(s.screen_box(before, box)) != at_stop)
    choose_from_menu(s, s.report(), "&Run", "&End")
    # The script editor open before the run is back, and so is the palette.
    ended = s.until("the form in design again", lambda st: st.layout() == before.layout() and st.scripts == before.scripts
                    and "palette" in dict(report_lines(st, "window")))
    back = s.until("the script editor back after the run", lambda st: "scripts" in dict(report_lines(st, "window")))
    # The windows that held the keys went with the run; a click into the editor's text (a
    # person's next step) gives the keys to the workbench's windows again.
    left, top, right, bottom = box_of(dict(report_lines(back, "window"))["scripts"])
    s.click((left + right) // 2, top + (bottom - top) * 2 // 3)
    return ended


def end_at_a_stop(s, before):
    """Debug again; at the breakpoint's stop one Step Into (F8), then Run > End chosen with the
    mouse while the form is stopped: the form designs again with the tool windows that stood
    open before the run (the property window and the script editor among them) back."""
    button = before.controls()[0]["name"]
    tools = {kind for kind, _ in report_lines(before, "window")} - {"workbench", "form"}
    if not {"properties", "scripts"} <= tools:
        raise Failure("the property window and the script editor stand open before the run: %s" % sorted(tools))
    s.desktop.keys("ctrl+F5")
    s.until("the running form", lambda st: "palette" not in dict(report_lines(st, "window")))
    s.click(*s.centre(before, button))
    s.until("the stop at the breakpoint", lambda st: st.debugger and stop_place(st)[0] == 2)
    s.desktop.keys("F8")
    s.until("the step", lambda st: st.debugger and stop_place(st)[0] not in (None, 2))
    choose_from_menu(s, s.report(), "&Run", "&End")
    ended = s.until("the form in design again with the tool windows of before the run",
                    lambda st: not st.debugger and st.layout() == before.layout()
                    and {kind for kind, _ in report_lines(st, "window")} - {"workbench", "form"} == tools)
    # As after the first run, a click into the editor's text gives the keys to the workbench.
    left, top, right, bottom = box_of(dict(report_lines(ended, "window"))["scripts"])
    s.click((left + right) // 2, top + (bottom - top) * 2 // 3)
    return ended


def save(s, project):
    """File > Save (Ctrl+S) writes the project, with the script as typed."""
    if os.path.exists(project):
        os.remove(project)
    s.desktop.keys("ctrl+s")
    wait_for("the saved project", lambda: os.path.exists(project))
    return s.report()


def leave(s, bench):
    """File > Exit (Ctrl+Q): the workbench ends with success."""
    s.desktop.keys("ctrl+q")
    try:
        status = bench.wait(timeout=x11.BOUND)
    except subprocess.TimeoutExpired:
        # (enabled, capture, active window, focus, modifiers) say why the keys went nowhere.
        focus = s.desktop.xdotool("getwindowfocus", "getwindowname").stdout.strip()
        raise Failure("the workbench did not take File > Exit; its input state: %s, the X focus on %r"
                      % (s.report().input, focus))
    if status != 0:
        raise Failure("the workbench exited with status %d" % status)


def reopen_and_compare(s, saved, start):
    """The workbench started again on the saved project shows the form as it was saved:
    every control in its place in the object table, its properties and the scripts."""
    bench = start()
    again = s.until("the reopened form", lambda st: len(st.controls()) == len(saved.controls()))
    if again.layout() != saved.layout() or again.scripts != saved.scripts:
        raise Failure("reopened as %s %s, saved as %s %s" % (again.layout(), again.scripts, saved.layout(),
                                                           saved.scripts))
    # The file keeps the objects in their z order: the table lists them as before the save.
    order, saved_order = ([o["name"] for o in st.objects] for st in (again, saved))
    if order != saved_order:
        raise Failure("the objects reopened in the order %s, saved in %s" % (order, saved_order))
    return bench, again


def save_reopen_and_compare(s, bench, project, start, check=None):
    """Saves, leaves, starts the workbench again on the project and compares."""
    saved = save(s, project)
    if check:
        check(saved)
    leave(s, bench)
    bench, _ = reopen_and_compare(s, saved, start)
    print("saved, reopened the project and found every control, property and script")
    return bench


def drive_design(s, project, start):
    """Placing, selecting, moving, the clipboard and the property window with its dialogs."""
    bench = start()
    state = place_controls(s)
    print("placed a button and a text box from the palette")
    state = cursor_after_placing(s, state)
    print("read the X cursor: the placing cross while armed, the sizing arrows on the handles once placed")
    state = band_select_and_move(s, state)
    print("band-selected both and moved them with the arrows and a snapping drag")
    state = copy_paste_cut_undo(s, state)
    print("copied, pasted, cut and undid")
    state = property_window(s, state)
    print("read the property names and typed a new Caption")
    state = cut_in_value_field(s, state)
    print("cut text in the value field, not the control")
    state = cut_from_the_edit_menu(s, state)
    print("chose Edit > Cut and Undo with the mouse: the value field's text went and came back")
    state = bad_value_on_the_screen(s, state)
    print("entered a bad Left and saw the Bad value popup on the screen")
    state = colour_through_dialog(s, state)
    print("gave the text box a colour through the colour dialog")
    state = font_through_dialog(s, state)
    print("gave the button a font size through the font dialog")
    leave(s, save_reopen_and_compare(s, bench, project, start))


def drive_scripts(s, project, start):
    """The script of a control opened by a double click, typed, edited with find and replace,
    saved, and debugged at a breakpoint."""
    bench = start()
    state = place_controls(s)
    print("placed a button and a text box from the palette")
    state = script_on_double_click(s, state)
    print("opened the Click procedure with a double click and typed its lines")
    state = find_and_replace(s, state)
    print("replaced a word in the script")
    want = "\\n".join(script_lines(state)).replace("Hello", "World")

    def check(saved):
        if want not in saved.scripts.get((state.controls()[0]["name"], "Click"), ""):
            raise Failure("the saved form holds the scripts %s, not %r" % (saved.scripts, want))

    saved = save(s, project)
    check(saved)
    print("saved the project with the typed script")
    leave(s, bench)
    bench, state = reopen_and_compare(s, saved, start)
    print("reopened the project and found every control and the script")
    # The run is debugged on the reopened form; after it, the workbench takes its keys again.
    state = debug_at_breakpoint(s, state)
    print("stopped at a breakpoint in a loop, set a Variant, stepped three times, continued and ended the run"
          " by Run > End with the mouse")
    end_at_a_stop(s, state)
    print("debugged again, stepped once at the stop and ended the run there by Run > End: the tool windows came back")
    leave(s, bench)
    print("left the workbench with File > Exit after the debugged run")


DRIVES = {"design": drive_design, "debug": drive_scripts}


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    drive = DRIVES[sys.argv[3] if len(sys.argv) > 3 else "design"]

    def body(session):
        project = os.path.join(session.folder, "Design.kvd")
        drive(Session(session.desktop, project), project,
              lambda: session.start("designer-workbench.exe", x11.windows_path(project)))
        return "the designer did what its user expects"

    return x11.run_session(build, source, "designer", body)


if __name__ == "__main__":
    sys.exit(main())
