"""A real X desktop for end-to-end tests: Xvfb, the openbox window manager
and optionally the trayer notification area, with pricecalc driven by real
input from xdotool and read back through AT-SPI, as a screen reader reads it.

Each test run has a session of its own: its own HOME, XDG_RUNTIME_DIR and
session bus, and so its own accessibility bus; two runs on one machine never
see each other's programs."""
import atexit
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import pyatspi
from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent


class TestFailure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise TestFailure(what)
    print("ok:", what, flush=True)


# The timeouts the tests name are what a quiet machine needs; a loaded one
# (CI, two suites side by side) gets this many times as long. A wait ends
# as soon as its condition holds, so a passing run is no slower.
PATIENCE = float(os.environ.get("PRICECALC_E2E_PATIENCE", "3"))


def wait_for(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout * PATIENCE
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out waiting for " + what)
        time.sleep(interval)


def selection_owner(display_name, selection):
    """The window owning an X selection, as GetSelectionOwner reports it (0: none)."""
    connection = xdisplay.Display(display_name)
    try:
        owner = connection.get_selection_owner(connection.intern_atom(selection))
        return owner if isinstance(owner, int) else owner.id
    finally:
        connection.close()


_session = None


def isolated_session():
    """Gives this process (and all it starts) a HOME, XDG_RUNTIME_DIR and
    session bus of its own, once per run; they go when the run ends. The bus
    starts without a DISPLAY, so the accessibility bus it launches outlives
    any one X server of the run."""
    global _session
    if _session is not None:
        return _session
    root = tempfile.mkdtemp(prefix="pricecalc-e2e-")
    home, runtime = os.path.join(root, "home"), os.path.join(root, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS",
                 "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        os.environ.pop(name, None)
    os.environ.update(HOME=home, XDG_RUNTIME_DIR=runtime)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise TestFailure("the session bus did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

    def end():
        # The services the bus started (the accessibility bus and its
        # registry) end when their session bus goes.
        bus.terminate()
        try:
            bus.wait(5)
        except subprocess.TimeoutExpired:
            bus.kill()
        shutil.rmtree(root, ignore_errors=True)
    atexit.register(end)
    _session = os.environ["XDG_RUNTIME_DIR"]
    return _session


class Desktop:
    def __init__(self, artifacts, tray=False, screen=(1024, 768), window_manager=True):
        self.artifacts = artifacts
        self.tray = tray
        self.window_manager = window_manager
        self.screen = screen
        self.processes = []
        os.makedirs(artifacts, exist_ok=True)

    def __enter__(self):
        isolated_session()
        # Now and then, with several desktops starting at once on a loaded
        # machine, the window manager never takes the new display: one more
        # try, said aloud.
        for attempt in (1, 2):
            try:
                return self.start_desktop()
            except TestFailure as failure:
                print("desktop start failed on display %r: %s" % (getattr(self, "env", {}).get("DISPLAY"), failure),
                      flush=True)
                if attempt == 2:
                    raise
        return self

    def start_desktop(self):
        read_end, write_end = os.pipe()
        # No output of the server goes to the test's own: a server left
        # behind would hold the test runner's pipe open, and the runner
        # would wait for it for ever.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            self.env = dict(os.environ, DISPLAY=":" + number, LC_ALL="C.UTF-8",
                            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
            self.env.pop("QT_QPA_PLATFORM_PLUGIN_PATH", None)
            os.environ["DISPLAY"] = self.env["DISPLAY"]
            if self.window_manager:
                self.spawn(["openbox", "--config-file", os.path.join(os.path.dirname(__file__), "openbox-rc.xml")])
                wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(["xprop", "-root"]), 30, "openbox")
            if self.tray:
                self.start_tray()
        except BaseException:
            # A desktop that did not come up is ended here: `with` ends
            # only what it entered.
            Desktop.__exit__(self, None, None, None)
            self.processes = []
            raise
        return self

    def start_tray(self):
        self.trayer = self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--SetDockType", "true", "--transparent", "false",
                                  "--tint", "0x808080"])
        wait_for(self.tray_owner, 10, "trayer")

    def stop_tray(self):
        self.trayer.terminate()
        self.trayer.wait(5)
        wait_for(lambda: not self.tray_owner(), 5, "trayer to go")

    def tray_owner(self):
        # A tray takes icons once it owns the system tray selection of screen 0.
        return selection_owner(self.env["DISPLAY"], "_NET_SYSTEM_TRAY_S0") != 0

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        return False

    def spawn(self, command, **kwargs):
        kwargs = dict(dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), **kwargs)
        process = subprocess.Popen(command, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def run(self, command, check_rc=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        if check_rc and result.returncode != 0:
            raise TestFailure("%s failed: %s" % (" ".join(command), result.stderr))
        return result.stdout

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args])

    def click(self, x, y, button=1):
        # The server delivers the motion before the press: no pause needed.
        self.xdotool("mousemove", "--sync", int(x), int(y))
        self.xdotool("click", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 40, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def shown_window(self, title):
        """The id of a mapped window with this exact title, or None."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                             env=self.env, capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def find_window(self, title, timeout=10):
        return wait_for(lambda: self.shown_window(title), timeout, "window " + title)

    def wait_window_gone(self, title, timeout=10):
        wait_for(lambda: self.shown_window(title) is None, timeout, "window %s to close" % title)

    def window_geometry(self, window):
        info = self.run(["xwininfo", "-id", str(window)])
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def frame_geometry(self, window):
        """The window with its window-manager frame: x, y, width, height."""
        x, y, width, height = self.window_geometry(window)
        out = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check_rc=False)
        extents = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[-1])] if "=" in out else []
        left, right, top, bottom = extents if len(extents) == 4 else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def work_area(self):
        """The screen's available area (x, y, width, height), as the window manager gives it."""
        out = self.run(["xprop", "-root", "_NET_WORKAREA"])
        return tuple(int(n) for n in re.findall(r"\d+", out.split("=", 1)[1])[:4])

    def set_clipboard(self, data):
        """Puts the bytes on the clipboard and returns once xclip owns it."""
        owner = self.spawn(["xclip", "-selection", "clipboard", "-loops", "1", "-quiet"], stdin=subprocess.PIPE)
        owner.stdin.write(data)
        owner.stdin.close()
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], env=self.env,
                                        capture_output=True).returncode == 0 and owner.poll() is None,
                 10, "the clipboard to be owned")
        return owner

    def tray_icon(self, program_name="pricecalc"):
        """The geometry (x, y, width, height) of the program's icon inside trayer, or None."""
        tree = self.run(["xwininfo", "-root", "-tree"]).splitlines()
        inside_panel = None
        for line in tree:
            depth = len(line) - len(line.lstrip())
            if '("panel" "trayer")' in line:
                inside_panel = depth
                continue
            if inside_panel is not None:
                if depth <= inside_panel:
                    inside_panel = None
                    continue
                if '"%s"' % program_name in line:
                    match = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
                    if match:
                        w, h, x, y = (int(v) for v in match.groups())
                        return x, y, w, h
        return None

    def client_list(self):
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def screenshot(self, name):
        path = os.path.join(self.artifacts, name + ".png")
        self.run(["import", "-window", "root", path])
        return path

    @staticmethod
    def pixel(path, x, y):
        out = subprocess.run(["convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                             capture_output=True, text=True).stdout.strip()
        numbers = re.findall(r"\d+", out)
        return tuple(int(n) for n in numbers[:3])


class Accessibility:
    """pricecalc as AT-SPI shows it."""

    def __init__(self, pid):
        self.pid = pid

    def application(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def nodes(self):
        app = self.application()
        if app is None:
            return []
        found = []

        def walk(node, depth):
            if node is None or depth > 12:
                return
            found.append(node)
            try:
                for child in node:
                    walk(child, depth + 1)
            except Exception:
                pass
        walk(app, 0)
        return found

    def find(self, role, name, timeout=10):
        def search():
            for node in self.nodes():
                try:
                    if node.getRoleName() == role and node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
                        return node
                except Exception:
                    continue
            return None
        return wait_for(search, timeout, "%s %r" % (role, name))

    def find_in_window(self, title, role, name, timeout=10):
        """Like find, inside the top-level window with this title only."""
        def search():
            app = self.application()
            for window in (app if app is not None else []):
                try:
                    if window is None or window.name != title:
                        continue
                    pending = [window]
                    while pending:
                        node = pending.pop()
                        if node.getRoleName() == role and node.name == name:
                            return node
                        pending.extend(child for child in node if child is not None)
                except Exception:
                    continue
            return None
        return wait_for(search, timeout, "%s %r in %s" % (role, name, title))

    def find_text_anywhere(self, text, timeout=10):
        def search():
            for node in self.nodes():
                try:
                    if text in node.name or (node.getRoleName() in ("label", "text") and text in self.text(node)):
                        return node
                except Exception:
                    continue
            return None
        return wait_for(search, timeout, "text %r" % text)

    def focused_items(self, role, keys, press, timeout=5):
        """Presses each key in turn and collects the accessible that takes the
        focus after it, as a screen reader hears it: popup menus are not
        children of the application, they announce themselves by focus."""
        from gi.repository import GLib
        focused = []

        def listener(event):
            try:
                if event.detail1 == 1 and event.source.getRoleName() == role:
                    focused.append(event.source)
            except Exception:
                pass
        pyatspi.Registry.registerEventListener(listener, "object:state-changed:focused")
        context = GLib.MainContext.default()
        try:
            for key in keys:
                before = len(focused)
                press(key)
                deadline = time.monotonic() + timeout
                while len(focused) == before and time.monotonic() < deadline:
                    context.iteration(False)
                    time.sleep(0.02)
        finally:
            pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:focused")
        return focused

    @staticmethod
    def text(node):
        interface = node.queryText()
        return interface.getText(0, interface.characterCount)

    @staticmethod
    def centre(node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2


def resident_kib(pid):
    """The process's resident memory in KiB."""
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))


class PingWatch:
    """Sends the window manager's _NET_WM_PING to a window every `interval`
    seconds from a thread and X connection of its own, and keeps how long
    each answer took. An answer comes only from the program's event loop, so
    the longest wait is the longest time the window did not answer; a ping
    still unanswered counts from when it was sent."""

    def __init__(self, desktop, window, interval=0.02):
        self.connection = xdisplay.Display(desktop.env["DISPLAY"])
        self.window = self.connection.create_resource_object("window", int(window))
        # The answer goes to the root window, to the clients that select its
        # structure (as Qt sends it) or substructure events (as the protocol has it).
        self.connection.screen().root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.protocols = self.connection.intern_atom("WM_PROTOCOLS")
        self.ping = self.connection.intern_atom("_NET_WM_PING")
        self.interval = interval
        self.sent = {}
        self.waits = []
        self.answers = 0
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join(5)
        self.connection.close()
        return False

    def _run(self):
        import select
        serial, next_ping = 0, time.monotonic()
        while not self.stopping.is_set():
            now = time.monotonic()
            if now >= next_ping:
                serial += 1
                message = xevent.ClientMessage(window=self.window, client_type=self.protocols,
                                               data=(32, [self.ping, serial, self.window.id, 0, 0]))
                self.window.send_event(message, event_mask=0)
                self.connection.flush()
                with self.lock:
                    self.sent[serial] = now
                next_ping = now + self.interval
            select.select([self.connection], [], [], max(0.0, next_ping - time.monotonic()))
            while self.connection.pending_events():
                reply = self.connection.next_event()
                if reply.type == X.ClientMessage and reply.client_type == self.protocols:
                    answered = reply.data[1][1]
                    with self.lock:
                        if reply.data[1][0] == self.ping and answered in self.sent:
                            self.waits.append(time.monotonic() - self.sent.pop(answered))
                            self.answers += 1

    def answered(self):
        with self.lock:
            return self.answers

    def restart(self):
        """Forgets the answers so far; pings still unanswered keep counting."""
        with self.lock:
            self.waits = []

    def longest_wait(self):
        """The longest time a ping waited for its answer so far, in seconds."""
        now = time.monotonic()
        with self.lock:
            return max(self.waits + [now - sent for sent in self.sent.values()] + [0.0])


def executable_from_argv(argv):
    program = os.path.abspath(argv[1])
    artifacts = os.path.abspath(argv[2])
    if os.path.isdir(artifacts):
        shutil.rmtree(artifacts)
    return program, artifacts


PROGRAM = None
ARTIFACTS = None
TITLE = "产品价格计算器"


class ProgramTestCase(unittest.TestCase):
    """Test cases that share one desktop per class and each start pricecalc
    afresh; whatever a case leaves running is ended after it."""
    tray = False

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(os.path.join(ARTIFACTS, cls.__name__), tray=cls.tray).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def start_program(self, **popen):
        """Starts pricecalc and waits for its window: (process, window id, its accessibility)."""
        process = self.desktop.spawn([PROGRAM], **popen)
        self.addCleanup(self._end, process)
        window = int(self.desktop.find_window(TITLE))
        return process, window, Accessibility(process.pid)

    def _end(self, process):
        if process.poll() is None:
            process.kill()
            process.wait(10)
        wait_for(lambda: self.desktop.shown_window(TITLE) is None, 10, "the window to go")


# The worked example's entries, but B, C and K, which keep their presets.
# The designed colours as the Windows XP default scheme gives them, which
# every shell draws: the window, the results, the entries, the dialogs.
CL_INACTIVE_CAPTION_TEXT = (216, 228, 248)
CL_SCROLLBAR = (212, 208, 200)
CL_MENU = (255, 255, 255)
CL_BTNFACE = (236, 233, 216)

WORKED_EXAMPLE = [("含税单价(A)", "100"), ("每箱数量(D)", "10"), ("箱数(E)", "100"), ("利润率(F)", "10"),
                  ("国内运杂费和(G)", "500"), ("汇率(H)", "8.27"), ("国外运杂费和(I)", "300"),
                  ("保险费率(J)", "8"), ("佣金率(L)", "3")]


class CalculatorTestCase(ProgramTestCase):
    """Each case starts with pricecalc's window up, and reaches the entries
    and buttons by their accessible names."""

    def setUp(self):
        self.process, self.window, self.a11y = self.start_program()

    def entry(self, name):
        return self.a11y.find("text", name)

    def text_of(self, name):
        return self.a11y.text(self.entry(name))

    def type_into(self, name, value):
        """Replaces the entry's text by typing, as a user would."""
        self.desktop.click(*self.a11y.centre(self.entry(name)))
        self.desktop.key("End", "shift+Home", "Delete")
        self.desktop.type(value)
        wait_for(lambda: self.text_of(name) == value, 5, "%s typed into %s" % (value, name))

    def fill(self, entries):
        for name, value in entries:
            self.type_into(name, value)

    def paste_into(self, name, data):
        """Replaces the entry's text by the bytes, pasted with Shift+Insert."""
        self.desktop.set_clipboard(data)
        self.desktop.click(*self.a11y.centre(self.entry(name)))
        self.desktop.key("End", "shift+Home", "Delete", "shift+Insert")

    def press(self, button):
        self.desktop.click(*self.a11y.centre(self.a11y.find("push button", button)))


def run_tests():
    """Runs the calling script's test cases: argv[1] is the program, argv[2]
    the folder for screenshots."""
    global PROGRAM, ARTIFACTS
    PROGRAM, ARTIFACTS = executable_from_argv(sys.argv)
    unittest.main(module="__main__", argv=sys.argv[:1], verbosity=2)
