#!/usr/bin/env python3
"""The viewer on the sample project, used as a person uses it: on an X server of its own
(Xvfb) through Wine's X11 driver, with real key presses and mouse clicks (xdotool). It
lets the project use its database when the viewer asks, types an entry, adds it, copies
it (the X clipboard must hold its text), opens About (its summary must count the entry)
and then as a dialog through Help > About (the same summary; its OK closes it), removes
the entry, opens About again (the summary must have changed), adds the entry again,
opens the viewer's own Help > About and closes it (the next click on the form's File
must open the form's menu), leaves through the form's File > Exit (the view must be blank, not a frozen image) and
opens the project again through File > Open: unasked, it shows the kept entry. It then
opens a copy whose Main form does not compile (no script editor may show; the one box
names the procedure, line and message), opens the sample again, takes the database answer
back through File > Revoke Permissions and answers No when Add asks again: Add, a later
Add and Remove each tell the sample's own message and the entries stay.

Every state is read from screenshots of the viewer's window (xwd): text is found as dark
pixels in a control's area, and a state reached again (the empty list, the first count)
must show exactly the pixels it showed the first time. Waits poll for a window or a state
with a bound, never sleep for a fixed time.

Usage: drive_viewer_x11.py BUILD_DIR SOURCE_DIR. Exits 77 (skipped) when no X server can
be started here.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
BOUND = 20.0  # seconds any one wait may take

# The sample's Main form layout (examples/addressbook/AddressBookForms.cpp): x, y, w, h.
NAME_EDIT = (80, 12, 200, 22)
PHONE_EDIT = (80, 42, 200, 22)
ADD_BUTTON = (296, 12, 90, 26)
REMOVE_BUTTON = (296, 44, 90, 26)
LIST = (12, 80, 274, 150)
COPY_BUTTON = (296, 80, 90, 26)
EXPORT_BUTTON = (296, 112, 90, 26)
ABOUT_BUTTON = (296, 204, 90, 26)
COUNT_LABEL = (12, 240, 274, 20)
# The About form's summary label and OK button.
ABOUT_INFO = (16, 44, 300, 20)
ABOUT_OK = (226, 80, 90, 26)

NAME, PHONE = "Ada Lovelace", "555 0101"


class Failure(Exception):
    pass


def run(args, env, **kw):
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def wait_for(what, probe):
    """Polls PROBE until it answers something true; fails naming WHAT after the bound."""
    end = time.monotonic() + BOUND
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Shot:
    """A window's pixels from xwd's dump format, read by explicit code."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        header_size, depth, self.width, self.height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, self.stride, colours = header[7], header[11], header[12], header[19]
        # The server picks the pixel size of the dump: 32 bits for a depth of 24, or at
        # times 24 bits packed.
        if bits_per_pixel not in (24, 32) or depth < 24:
            raise Failure("unexpected screenshot format: %d bits per pixel, depth %d" % (bits_per_pixel, depth))
        self.size = bits_per_pixel // 8
        self.msb = byte_order == 1
        self.pixels = data[header_size + colours * 12:]
        if len(self.pixels) < self.stride * self.height:
            raise Failure("screenshot is truncated")

    def rgb(self, x, y):
        at = y * self.stride + x * self.size
        p = self.pixels[at:at + self.size]
        return tuple(p[-3:]) if self.msb else (p[2], p[1], p[0])

    def region(self, box):
        x, y, w, h = box
        return [self.rgb(i, j) for j in range(max(y, 0), min(y + h, self.height))
                for i in range(max(x, 0), min(x + w, self.width))]


def dark_pixels(pixels):
    return sum(1 for r, g, b in pixels if r + g + b < 3 * 110)


def highlight_pixels(pixels):
    return sum(1 for r, g, b in pixels if b > r + 60)


class Desktop:
    def __init__(self, display, env):
        self.display, self.env = display, env

    def xdotool(self, *args):
        return run(["xdotool"] + list(args), self.env)

    def windows(self, title, visible=True):
        """The windows whose title matches, as the X server lists them. xdotool's search
        ends on an X error, printing nothing, when a window it is reading goes meanwhile
        (a dialog just closed is still being destroyed): that is no answer, and the list
        is read again. A search that matches nothing ends without an error."""
        args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", title]
        end = time.monotonic() + BOUND
        while True:
            found = self.xdotool(*args)
            if found.returncode == 0 or not found.stderr.strip():
                return found.stdout.split()
            if time.monotonic() > end:
                raise Failure("the window list cannot be read: " + found.stderr)

    def window(self, title):
        found = wait_for("window " + title, lambda: self.windows(title))
        return found[0]

    def title(self, window):
        return self.xdotool("getwindowname", window).stdout.strip()

    def position(self, window):
        """A window's top left corner on the screen."""
        for line in self.xdotool("getwindowgeometry", window).stdout.splitlines():
            if line.strip().startswith("Position:"):
                x, y = line.split()[1].split(",")
                return int(x), int(y)
        raise Failure("no position for window " + window)

    def shot(self, window):
        dump = subprocess.run(["xwd", "-silent", "-id", window], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        return Shot(dump.stdout) if dump.returncode == 0 and len(dump.stdout) > 100 else None

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def keys(self, *names):
        self.xdotool("key", "--delay", "30", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def clipboard(self):
        got = run(["xclip", "-o", "-selection", "clipboard"], self.env, timeout=5)
        return got.stdout if got.returncode == 0 else None


def start_x_server(env):
    """Xvfb on a display number it picks itself as free; None when none can start."""
    if not all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "xwd", "xclip")):
        return None, None
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as reader:
        number = reader.readline().strip()  # empty when the server ends without a display
    if not number:
        server.wait()
        return None, None
    return server, ":" + number.decode()


def ensure_x11_prefix(source, prefix, env):
    """The X11 twin of the tests' Wine prefix (`make prefix` makes it; made here when
    missing): the tests' own prefix runs the null driver, and a prefix's driver is read
    when its desktop starts, so this test runs its own Wine session."""
    made = run(["sh", os.path.join(source, "cmake", "wine-prefix.sh"), prefix, "x11"], env)
    if made.returncode != 0:
        raise Failure("cannot make the X11 Wine prefix: " + made.stderr)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def allow_the_database(desktop):
    """The sample's Load opens its database: the viewer asks once whether it may; Yes."""
    prompt = desktop.window("^Client Security Violation$")
    desktop.xdotool("windowactivate", "--sync", prompt)
    desktop.keys("Return")
    wait_for("the question to close", lambda: not desktop.windows("^Client Security Violation$"))


class BoxTexts:
    """The texts of the message boxes a program showed, in order, read from Wine's trace of
    its boxes (the program started with `trace`)."""

    def __init__(self, trace):
        self.trace = trace

    def all(self):
        marker = "trace:msgbox:MSGBOX_OnInit L\""
        if not os.path.exists(self.trace):
            return []
        with open(self.trace, encoding="utf-8", errors="replace") as lines:
            return [self.unescaped(re.sub(r'"$', "", line.split(marker, 1)[1].rstrip())) for line in lines if marker in line]

    @staticmethod
    def unescaped(text):
        """The text as the box shows it: the trace writes a quote, a backslash and the
        line breaks as escapes."""
        return re.sub(r'\\(["\\nrt])', lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), text)


def answer(desktop, box, key):
    """Closes a box by a key, the box having the input (its own mnemonic or Return)."""
    desktop.keys(key)
    wait_for("the box to close", lambda: box not in desktop.windows(".*"))


def open_through_the_dialog(desktop, path):
    desktop.keys("ctrl+o")
    desktop.window("^Open$")
    desktop.type(windows_path(path))
    desktop.keys("Return")


def type_into_the_first_field_unclicked(desktop, name_area):
    """Right after the project opens the focus is in the form: keys typed without a click
    reach its first field. The text is taken out again with Backspace."""
    desktop.type("Focus")
    wait_for("the text typed without a click in the first field", lambda: dark_pixels(name_area()) > 20)
    desktop.keys(*["BackSpace"] * len("Focus"))
    wait_for("the first field emptied again", lambda: dark_pixels(name_area()) == 0)


def drive(desktop, viewer_title_prefix, sample_file, broken_file, boxes):
    main = desktop.window("^AddressBook.kvd - Elvane Viewer$")
    allow_the_database(desktop)
    first = wait_for("the viewer's first paint", lambda: desktop.shot(main))

    # Where the form's client area starts in the viewer's window: the Name box is the
    # first white run about as wide as the box (the menu bars run the window's width).
    # The box has the focus, so its caret may stand a few pixels inside its left edge: a
    # dark line of at most two pixels that close to the run's start does not end it.
    def find_origin(shot):
        def white(x, y):
            return x < shot.width and shot.rgb(x, y) == (255, 255, 255)

        for y in range(shot.height):
            run_start = None
            for x in range(shot.width + 1):
                if white(x, y):
                    if run_start is None:
                        run_start = x
                elif run_start is not None:
                    if x - run_start <= 4 and (white(x + 1, y) or white(x + 2, y)):
                        continue
                    if NAME_EDIT[2] - 24 <= x - run_start <= NAME_EDIT[2]:
                        return run_start - NAME_EDIT[0] - 2, y - NAME_EDIT[1] - 2
                    run_start = None
        return None

    origin = wait_for("the form in the view", lambda: find_origin(desktop.shot(main) or first))
    first = desktop.shot(main)

    def at(box):
        return (origin[0] + box[0], origin[1] + box[1], box[2], box[3])

    def inside(box):  # a control's area without its border
        x, y, w, h = at(box)
        return (x + 3, y + 3, w - 6, h - 6)

    def centre(box):
        x, y, w, h = at(box)
        return x + w // 2, y + h // 2

    def area(box):
        return lambda: (desktop.shot(main) or first).region(inside(box))

    type_into_the_first_field_unclicked(desktop, area(NAME_EDIT))

    empty_list, first_count = first.region(inside(LIST)), first.region(inside(COUNT_LABEL))
    if dark_pixels(empty_list) or not dark_pixels(first_count):
        raise Failure("the sample does not open with an empty list and its count line")

    # Type an entry and add it: the list shows it, the boxes empty, the count changes.
    desktop.click(main, *centre(NAME_EDIT))
    desktop.type(NAME)
    wait_for("the typed name", lambda: dark_pixels(area(NAME_EDIT)()) > 20)
    desktop.click(main, *centre(PHONE_EDIT))
    desktop.type(PHONE)
    desktop.click(main, *centre(ADD_BUTTON))
    wait_for("the added entry in the list", lambda: dark_pixels(area(LIST)()) > 20)
    wait_for("the count after adding", lambda: area(COUNT_LABEL)() != first_count)
    wait_for("the emptied name box", lambda: dark_pixels(area(NAME_EDIT)()) == 0)

    # Choose it and copy it: the clipboard holds the entry's text.
    lx, ly, _, _ = inside(LIST)
    desktop.click(main, lx + 30, ly + 6)
    wait_for("the chosen entry", lambda: highlight_pixels(area(LIST)()) > 100)
    desktop.click(main, *centre(COPY_BUTTON))
    copied = wait_for("the copied text", lambda: desktop.clipboard())
    if copied != NAME + "  " + PHONE:
        raise Failure("the clipboard holds %r" % copied)

    # About counts the entry; OK closes it.
    def about_summary():
        desktop.click(main, *centre(ABOUT_BUTTON))
        about = desktop.window("^About$")
        text = wait_for("the About summary",
                        lambda: (lambda s: s and dark_pixels(s.region(ABOUT_INFO)) > 20 and s.region(ABOUT_INFO))(
                            desktop.shot(about)))
        desktop.click(about, ABOUT_OK[0] + ABOUT_OK[2] // 2, ABOUT_OK[1] + ABOUT_OK[3] // 2)
        wait_for("About to close", lambda: not desktop.windows("^About$"))
        return text

    with_entry = about_summary()

    # Help > About (the form's own menu, reached by Alt+H while a control of the form has
    # the focus) shows the same form as a dialog, counting as the button's About did; its
    # OK closes it.
    desktop.click(main, *centre(NAME_EDIT))
    desktop.keys("alt+h", "a")
    dialog = desktop.window("^About$")
    told = wait_for("the About dialog's summary",
                    lambda: (lambda s: s and dark_pixels(s.region(ABOUT_INFO)) > 20 and s.region(ABOUT_INFO))(
                        desktop.shot(dialog)))
    if told != with_entry:
        raise Failure("Help > About tells another count than the About button")
    desktop.click(dialog, ABOUT_OK[0] + ABOUT_OK[2] // 2, ABOUT_OK[1] + ABOUT_OK[3] // 2)
    wait_for("the About dialog to close", lambda: not desktop.windows("^About$"))

    # Remove it: the list and the count show what they showed at the start.
    desktop.click(main, lx + 30, ly + 6)
    desktop.click(main, *centre(REMOVE_BUTTON))
    wait_for("the emptied list", lambda: area(LIST)() == empty_list)
    wait_for("the first count again", lambda: area(COUNT_LABEL)() == first_count)
    if about_summary() == with_entry:
        raise Failure("About still shows the count from before the removal")

    # Added again, the entry is kept in the sample's database for the reopening below.
    desktop.click(main, *centre(NAME_EDIT))
    desktop.type(NAME)
    desktop.click(main, *centre(PHONE_EDIT))
    desktop.type(PHONE)
    desktop.click(main, *centre(ADD_BUTTON))
    wait_for("the entry added again", lambda: dark_pixels(area(LIST)()) > 20)
    wait_for("the emptied name box again", lambda: dark_pixels(area(NAME_EDIT)()) == 0)
    kept_list, kept_count = area(LIST)(), area(COUNT_LABEL)()

    # Export writes the entries beside the project. The viewer's settings keep file use
    # from pages, so the first export asks once for each of the two file actions (reading
    # and changing files), each question closed by a real Return; the second asks nothing,
    # the answers holding for the project.
    export_file = os.path.join(os.path.dirname(sample_file), "AddressBook.txt")

    def export():
        if os.path.exists(export_file):
            os.remove(export_file)
        desktop.click(main, *centre(EXPORT_BUTTON))
        asked = 0

        def written():
            if area(COUNT_LABEL)() == kept_count or not os.path.exists(export_file):
                return None
            with open(export_file, "rb") as text:
                return (NAME + "\t" + PHONE).encode() in text.read() or None

        while True:
            state = wait_for("a question or the export", lambda: desktop.windows("^Client Security Violation$") or written())
            if state is True:
                return asked
            question = state[0]
            desktop.xdotool("windowactivate", "--sync", question)
            desktop.keys("Return")
            wait_for("the question to close on Return",
                     lambda: question not in desktop.windows("^Client Security Violation$"))
            asked += 1
            if asked > 2:
                raise Failure("the export asked more than once for a file action")

    first_export = export()
    if first_export != 2:
        raise Failure("the first export asked %d questions, not one per file action" % first_export)
    if export() != 0:
        raise Failure("the second export asked again")

    # The viewer's own Help > About, closed by its OK: the first click on the form's File
    # (the form's menu bar runs along the top of the form, above its first control) then
    # opens the form's File menu, a new window, which Escape closes again.
    desktop.click(main, 12, 8)
    desktop.keys("Right", "a")
    box = desktop.window("^About Elvane Viewer$")
    desktop.xdotool("windowactivate", "--sync", box)
    desktop.keys("Return")
    wait_for("the viewer's About to close", lambda: not desktop.windows("^About Elvane Viewer$"))
    shown = set(desktop.windows(".*"))
    desktop.click(main, origin[0] + 12, origin[1] - 10)
    menu = wait_for("the form's File menu on the first click", lambda: set(desktop.windows(".*")) - shown)
    # The one new window is the popup under the form's File: its top left corner lies at
    # the form's top, below the File item.
    main_x, main_y = desktop.position(main)
    corners = [desktop.position(window) for window in menu]
    if len(corners) != 1 or not (abs(corners[0][1] - (main_y + origin[1])) <= 3 and
                                 0 <= corners[0][0] - (main_x + origin[0]) <= 12):
        raise Failure("the first click on the form's File showed %s, not its menu under File" % corners)
    desktop.keys("Escape")
    wait_for("the form's File menu to close", lambda: not (set(desktop.windows(".*")) & menu))

    # The form's own File > Exit (Alt+F reaches the form's menu while it has the focus):
    # the viewer closes the project and its view is blank.
    desktop.click(main, *centre(NAME_EDIT))
    desktop.keys("alt+f", "x")
    wait_for("the project to close", lambda: desktop.title(main) == "Component - Elvane Viewer")
    blank = wait_for("the blank view",
                     lambda: (lambda s: s and len(set(s.region(at((0, 0, 390, 260))))) == 1)(desktop.shot(main)))
    if not blank:
        raise Failure("the view still shows the closed form")

    # Open it again as a person does, through File > Open and the file dialog.
    open_through_the_dialog(desktop, sample_file)
    wait_for("the project to open again", lambda: desktop.title(main) == "AddressBook.kvd - Elvane Viewer")
    # The answer given at the start holds for this project: no question, and the Load
    # procedure shows the kept entry as it was shown before the exit.
    wait_for("the reopened form's list", lambda: area(LIST)() == kept_list)
    wait_for("the reopened form's count", lambda: area(COUNT_LABEL)() == kept_count)
    if desktop.windows("^Client Security Violation$"):
        raise Failure("the viewer asked again for a project it was answered for")

    # A project whose Main form does not compile, opened through File > Open: no script
    # editor shows at any moment of the open, and the one box names the component, then the
    # procedure, the line and the compiler's message; the view is blank after it.
    shown = set(desktop.windows(".*"))
    told = len(boxes.all())
    open_through_the_dialog(desktop, broken_file)

    def the_error_box():
        if desktop.windows("^Script Window$"):
            raise Failure("a script editor showed while the form that does not compile opened")
        return [window for window in desktop.windows(".*") if window not in shown and desktop.title(window) != "Open"]

    box = wait_for("the box of the form that does not compile", the_error_box)
    wait_for("the box's text", lambda: len(boxes.all()) > told)
    if boxes.all()[told:] != ['The component "Main" cannot be opened: '
                              "The script of Main does not compile: Main_Load, line 3: Variable QpenBook undefined"]:
        raise Failure("the viewer told %r on the form that does not compile" % boxes.all()[told:])
    answer(desktop, box[0], "Return")
    if desktop.windows("^Script Window$"):
        raise Failure("a script editor showed after the box of the form that does not compile")
    wait_for("the blank view after the failed open",
             lambda: (lambda s: s and len(set(s.region(at((0, 0, 390, 260))))) == 1)(desktop.shot(main)))

    # The database refused: the sample opened again (its answer holds), the viewer's File >
    # Revoke Permissions takes the answer back, and Add asks again; No. The sample tells its
    # own message, not a run error of the form, keeps the list as it was and goes on: a
    # second Add and a Remove go the same way.
    open_through_the_dialog(desktop, sample_file)
    wait_for("the sample open again", lambda: area(LIST)() == kept_list)
    desktop.click(main, 12, 8)
    desktop.keys("r")

    def refused(click, message, asked):
        """The first use after the revoke asks, and No holds for the later ones."""
        shown = set(desktop.windows(".*"))
        told = len(boxes.all())
        click()
        if asked:
            answer(desktop, desktop.window("^Client Security Violation$"), "n")
            told += 1
        box = wait_for("the sample's message", lambda: set(desktop.windows(".*")) - shown)
        if [desktop.title(window) for window in box] != ["KV Message"]:
            raise Failure("the refusal showed %r, not the sample's message" % [desktop.title(w) for w in box])
        wait_for("the message's text", lambda: len(boxes.all()) > told)
        if boxes.all()[told:] != [message]:
            raise Failure("the refusal told %r" % boxes.all()[told:])
        answer(desktop, box.pop(), "Return")
        if area(COUNT_LABEL)() != kept_count:
            raise Failure("the count changed although the database refused")

    def add_typed():
        desktop.click(main, *centre(NAME_EDIT))
        desktop.type("Refused")
        wait_for("the typed name", lambda: dark_pixels(area(NAME_EDIT)()) > 20)
        desktop.click(main, *centre(ADD_BUTTON))

    def add_again():  # the name refused stays in its box
        desktop.click(main, *centre(ADD_BUTTON))

    def remove():
        desktop.click(main, lx + 30, ly + 6)
        wait_for("the chosen entry", lambda: highlight_pixels(area(LIST)()) > 100)
        desktop.click(main, *centre(REMOVE_BUTTON))

    refused(add_typed, "The entry could not be kept in AddressBook.db.", asked=True)
    refused(add_again, "The entry could not be kept in AddressBook.db.", asked=False)
    if area(LIST)() != kept_list:
        raise Failure("the list changed although the database refused the entry")
    refused(remove, "The entry could not be removed from AddressBook.db.", asked=False)
    if highlight_pixels(area(LIST)()) <= 100:
        raise Failure("the chosen entry left the list although the database refused its removal")

    # The viewer's own File > Exit ends it.
    desktop.click(main, 12, 8)
    desktop.keys("x")
    return main


class Session:
    """One run on an X server of its own through the build's X11 prefix: the environment
    its programs start with, a temporary folder, and the programs started, which the end
    of the session kills if they still run."""

    def __init__(self, build, source, env, display, folder):
        self.env, self.folder = env, folder
        self.bin_folder = os.path.join(build, "bin")
        self.wine = os.path.join(source, "cmake", "wine64.sh")
        self.desktop = Desktop(display, env)
        self.programs = []

    def start(self, exe, *args, trace=None):
        """Starts a program; with `trace` (a file name), Wine's message box channel is on and
        the program's error output goes there: each box's text is a line of it."""
        env = dict(self.env, WINEDEBUG="-all,+msgbox") if trace else self.env
        with open(trace or os.devnull, "w") as errors:
            program = subprocess.Popen(["sh", self.wine, exe, *args], cwd=self.bin_folder, env=env,
                                       stdout=subprocess.DEVNULL, stderr=errors)
        self.programs.append(program)
        return program

    def ended(self, program, what):
        """Waits for a program to end on its own; it must end with success."""
        status = program.wait(timeout=BOUND)
        if status != 0:
            raise Failure("%s exited with status %d" % (what, status))


def run_session(build, source, name, body):
    """Runs body(session) and answers the exit status: 0 when it returned (its result is
    printed), 1 on a Failure or a timeout, SKIPPED when no X server can start here."""
    env = dict(os.environ)
    server, display = start_x_server(env)
    if not server:
        print("SKIPPED: no X server could be started here (Xvfb, xdotool, xwd and xclip are needed)")
        return SKIPPED
    prefix = os.path.join(build, "wineprefix-x11")
    env.update(DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    folder = tempfile.mkdtemp(prefix=name + "-x11-", dir=build)
    session = Session(build, source, env, display, folder)
    try:
        ensure_x11_prefix(source, prefix, env)
        print(body(session))
        return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure)
        return 1
    finally:
        for program in session.programs:
            if program.poll() is None:
                program.kill()
        run(["wineserver", "-k"], env)
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

    def body(session):
        made = run(["sh", session.wine, "make-addressbook.exe", windows_path(session.folder)], session.env,
                   cwd=session.bin_folder)
        if made.returncode != 0:
            raise Failure("the sample could not be made: " + made.stdout + made.stderr)
        sample = os.path.join(session.folder, "AddressBook.kvd")
        broken = os.path.join(session.folder, "Broken.kvd")
        made = run(["sh", session.wine, "make-uncompiled-sample.exe", windows_path(sample), windows_path(broken)],
                   session.env, cwd=session.bin_folder)
        if made.returncode != 0:
            raise Failure("the sample that does not compile could not be made: " + made.stdout + made.stderr)
        boxes = BoxTexts(os.path.join(session.folder, "viewer.trace"))
        viewer = session.start("KVVIEWER.exe", windows_path(sample), trace=boxes.trace)
        drive(session.desktop, "Elvane Viewer", sample, broken, boxes)
        session.ended(viewer, "the viewer")
        return "the viewer did what its user expects"

    return run_session(build, source, "viewer", body)


if __name__ == "__main__":
    sys.exit(main())
