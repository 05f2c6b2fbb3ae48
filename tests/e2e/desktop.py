"""A real X desktop for end-to-end tests: Xvfb, the openbox window manager
and optionally the trayer notification area, with pricecalc driven by real
input from xdotool and read back through AT-SPI, as a screen reader reads it."""
import os
import re
import shutil
import signal
import subprocess
import time

import pyatspi


class TestFailure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise TestFailure(what)
    print("ok:", what, flush=True)


def wait_for(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out waiting for " + what)
        time.sleep(interval)


class Desktop:
    def __init__(self, artifacts, tray=False, screen="1024x768x24"):
        self.artifacts = artifacts
        self.tray = tray
        self.screen = screen
        self.processes = []
        os.makedirs(artifacts, exist_ok=True)

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp"],
                                pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=":" + number, LC_ALL="C.UTF-8",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.env.pop("QT_QPA_PLATFORM_PLUGIN_PATH", None)
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        self.spawn(["openbox", "--config-file", os.path.join(os.path.dirname(__file__), "openbox-rc.xml")])
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(["xprop", "-root"]), 10, "openbox")
        if self.tray:
            self.start_tray()
        return self

    def start_tray(self):
        self.trayer = self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--SetDockType", "true", "--transparent", "false",
                                  "--tint", "0x808080"])
        wait_for(lambda: "_NET_SYSTEM_TRAY_S0" in self.run(["xprop", "-root"]) or self.tray_owner(), 10, "trayer")

    def tray_owner(self):
        # The tray host owns the _NET_SYSTEM_TRAY_S0 selection.
        out = subprocess.run(["xdotool", "search", "--classname", "trayer"], env=self.env,
                             capture_output=True, text=True).stdout
        return out.strip() != ""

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
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   **kwargs)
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
        self.xdotool("mousemove", "--sync", int(x), int(y))
        time.sleep(0.05)
        self.xdotool("click", button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 40, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def find_window(self, title, timeout=10):
        def search():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        return wait_for(search, timeout, "window " + title)

    def window_geometry(self, window):
        info = self.run(["xwininfo", "-id", str(window)])
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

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


def executable_from_argv(argv):
    program = os.path.abspath(argv[1])
    artifacts = os.path.abspath(argv[2])
    if os.path.isdir(artifacts):
        shutil.rmtree(artifacts)
    return program, artifacts
