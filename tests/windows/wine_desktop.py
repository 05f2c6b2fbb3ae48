"""The Windows edition on a real X desktop under Wine: Xvfb, openbox and
trayer as for the desktop's own end-to-end tests, and a Wine prefix of the
test's own on that display. Wine shows nothing to AT-SPI, so the windows are
read back through the probe (tests/windows/probe.cpp), which runs in the same
prefix and answers with every window's class, caption and controls' texts.

A prefix stays bound to the display it first ran on, so each desktop gets a
fresh copy of a template that never ran on any display, and its wineserver
is ended with the desktop."""
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop, TestFailure, check, wait_for  # noqa: E402,F401

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
TITLE = "产品价格计算器"

# Prefix creation starts neither Mono nor Gecko installers.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEARCH": "win64"}

# Wine has no 宋体, the face of the program's Chinese text: it is taken for
# AR PL UMing (fonts-arphic-uming), a Ming face like it, whose metrics come
# closest to SimSun's among Debian's faces, and Wine draws the Chinese of
# every other face the controls ask for through font links to the same face.
SONG_FACES = ("宋体", "SimSun", "新宋体", "NSimSun")
SONG_STAND_IN = "AR PL UMing CN"
LINKED_FACES = ("Tahoma", "Microsoft Sans Serif", "MS Sans Serif", "Segoe UI", "Arial", "Liberation Sans",
                "DejaVu Sans")
CHINESE_FALLBACK = "uming.ttc,AR PL UMing CN"
FONT_LINK_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink"
FONT_SUBSTITUTES_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes"


def multi_string(*values):
    """A REG_MULTI_SZ value as regedit's text format spells it."""
    data = "".join(value + "\0" for value in values).encode("utf-16-le") + b"\0\0"
    return "hex(7):" + ",".join("%02x" % byte for byte in data)


def font_link_registry():
    lines = ["Windows Registry Editor Version 5.00", "", "[%s]" % FONT_LINK_KEY]
    lines += ['"%s"=%s' % (face, multi_string(CHINESE_FALLBACK)) for face in LINKED_FACES + (SONG_STAND_IN,)]
    lines += ["", "[%s]" % FONT_SUBSTITUTES_KEY]
    lines += ['"%s"="%s"' % (face, SONG_STAND_IN) for face in SONG_FACES]
    return "\r\n".join(lines) + "\r\n"


def wine_environment(prefix, base=None):
    env = dict(base if base is not None else os.environ, WINEPREFIX=prefix, **WINE_ENV)
    return env


def create_template(template):
    """Creates the prefix that every test copies, once, without a display, so
    that no copy is bound to another test's display."""
    os.makedirs(os.path.dirname(template), exist_ok=True)
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # A template made with other font settings is made again.
        complete = os.path.join(template, ".complete")
        if os.path.exists(complete):
            with open(complete, encoding="utf-8", newline="") as marker:
                if marker.read() == font_link_registry():
                    return template
        shutil.rmtree(template, ignore_errors=True)
        env = wine_environment(template)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        started = time.monotonic()
        subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        links = os.path.join(template, "font-links.reg")
        with open(links, "w", encoding="utf-16", newline="") as out:
            out.write(font_link_registry())
        subprocess.run(["wine", "regedit", "/S", links], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # Waits for every process of the prefix to end, so the registry is on disk.
        subprocess.run(["wineserver", "-w"], env=env, check=True)
        with open(complete, "w", encoding="utf-8", newline="") as marker:
            marker.write(font_link_registry())
        print("prefix template created in %.1f s" % (time.monotonic() - started), flush=True)
    return template


def copy_prefix(template, prefix):
    """A prefix of its own from the template. The large files (the DLLs and
    programs, which Wine only reads) are hard links; everything Wine may
    write in place (registry, .ini files) is copied."""
    shutil.rmtree(prefix, ignore_errors=True)
    for folder, directories, files in os.walk(template):
        target = os.path.join(prefix, os.path.relpath(folder, template))
        os.makedirs(target, exist_ok=True)
        for name in directories + files:
            source, destination = os.path.join(folder, name), os.path.join(target, name)
            if os.path.islink(source):
                os.symlink(os.readlink(source), destination)
            elif name in files:
                if os.path.getsize(source) > 256 * 1024 and not name.endswith(".reg"):
                    os.link(source, destination)
                else:
                    shutil.copy2(source, destination)
        # Symbolic links to folders (dosdevices) are not walked into.
        directories[:] = [d for d in directories if not os.path.islink(os.path.join(folder, d))]


class Controls:
    """A snapshot of the probe's answer: the top-level windows and their controls."""

    def __init__(self, windows):
        self.windows = windows

    def of_class(self, name, visible=None):
        return [w for w in self.windows if w["class"] == name and (visible is None or w["visible"] == visible)]

    def window(self, name, visible=True):
        found = self.of_class(name, visible)
        return found[0] if found else None

    @staticmethod
    def control(window, control_id):
        for child in window["children"]:
            if child["id"] == control_id:
                return child
        return None

    @classmethod
    def text(cls, window, control_id):
        child = cls.control(window, control_id)
        return None if child is None else child["text"]


class WineDesktop(Desktop):
    """A desktop with a Wine prefix of its own; programs of the prefix start
    with `start` and the probe reads them."""

    def __init__(self, artifacts, build_dir, tray=True, screen=(1024, 768), log_pixels=None):
        super().__init__(artifacts, tray=tray, screen=screen)
        self.build_dir = build_dir
        self.log_pixels = log_pixels
        self.prefix = os.path.join(artifacts, "prefix")
        self.probe_exe = os.path.join(build_dir, "bin", "probe.exe")
        self.programs = []

    def __enter__(self):
        template = create_template(os.path.join(self.build_dir, "wine-e2e-template"))
        copy_prefix(template, self.prefix)
        super().__enter__()
        self.wine_env = wine_environment(self.prefix, self.env)
        if self.log_pixels:
            for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
                self.wine(["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(self.log_pixels), "/f"])
            # A Wine session reads the DPI when it starts: the program gets a new one.
            subprocess.run(["wineserver", "-k"], env=self.wine_env, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.wine_env, stderr=subprocess.DEVNULL)
        return self

    def spawn(self, command, **kwargs):
        # The window manager's and the tray host's complaints go to the artifacts.
        if command[0] in ("openbox", "trayer") and "stderr" not in kwargs:
            with open(os.path.join(self.artifacts, command[0] + ".log"), "ab") as log:
                return super().spawn(command, stderr=log, **kwargs)
        return super().spawn(command, **kwargs)

    def start_tray(self):
        # Wine's XEmbed icons stay blank and lose their clicks in a strip
        # that sizes itself to its icons: a fixed width.
        self.trayer = self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                  "--width", "96", "--height", "24", "--SetDockType", "true", "--transparent",
                                  "false", "--tint", "0x808080"])
        wait_for(self.tray_owner, 10, "trayer")

    def __exit__(self, *exc):
        self.end_wine()
        result = super().__exit__(*exc)
        # Screenshots and logs stay; the prefix is large.
        if not os.environ.get("PRICECALC_KEEP_WINE_PREFIX"):
            shutil.rmtree(self.prefix, ignore_errors=True)
        return result

    def end_wine(self):
        if getattr(self, "wine_env", None):
            subprocess.run(["wineserver", "-k"], env=self.wine_env, stderr=subprocess.DEVNULL)
            for process in self.programs:
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()

    def wine(self, command, timeout=60):
        """Runs a Windows program of the prefix to its end; its output."""
        # Files, not pipes: Wine's services, when this program starts them,
        # inherit its output and outlive it.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine"] + command, env=self.wine_env, stdout=out, stderr=err,
                                    stdin=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            err.seek(0)
            if result.returncode != 0:
                raise TestFailure("wine %s failed (%d): %s" % (" ".join(command), result.returncode,
                                                               err.read().decode(errors="replace")[-800:]))
            return out.read().decode("utf-8", errors="replace")

    def start(self, program, *args, **popen):
        """Starts a Windows program in the prefix on this display."""
        name = program.replace("\\", "/").rsplit("/", 1)[-1]
        with open(os.path.join(self.artifacts, name + ".log"), "ab") as log:
            options = dict(stdout=log, stderr=log)
            options.update(popen)
            process = subprocess.Popen(["wine", program] + list(args), env=self.wine_env, **options)
        self.processes.append(process)
        self.programs.append(process)
        return process

    # The probe, run in the same prefix.
    def probe(self, *args):
        return self.wine([self.probe_exe] + [str(a) for a in args])

    def controls(self, *prefixes):
        return Controls(json.loads(self.probe("list", *prefixes)))

    def wait_controls(self, predicate, timeout, what, *prefixes):
        """Polls the probe until predicate(Controls) is true; returns its value."""
        return wait_for(lambda: predicate(self.controls(*prefixes)), timeout, what, interval=0.2)

    def command(self, window_class, command_id):
        self.probe("command", window_class, command_id)

    def metrics(self):
        return json.loads(self.probe("metrics"))

    def registry(self, subkey):
        """The values of a key of HKEY_CURRENT_USER, or None without the key."""
        return json.loads(self.probe("registry", subkey))

    # The tray, as trayer holds it.
    def tray_icons(self):
        """The geometries (x, y, width, height) of the icons embedded in trayer."""
        # A window that goes while xwininfo walks the tree makes it fail; the
        # walk is tried again until one sees the tree whole.
        tree = wait_for(lambda: (lambda r: r.stdout.splitlines() if r.returncode == 0 else None)(
            subprocess.run(["xwininfo", "-root", "-tree"], env=self.env, capture_output=True, text=True)),
            10, "a whole walk of the window tree", interval=0.05)
        panel_depth, icons = None, []
        for line in tree:
            depth = len(line) - len(line.lstrip())
            if '("panel" "trayer")' in line:
                panel_depth = depth
                continue
            if panel_depth is None:
                continue
            if depth <= panel_depth:
                panel_depth = None
                continue
            match = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            # The icon's own window, one level below trayer's socket.
            if match and depth >= panel_depth + 6:
                w, h, x, y = (int(v) for v in match.groups())
                if 8 <= w <= 64 and 8 <= h <= 64:
                    icons.append((x, y, w, h))
        return icons


def control_ids(ui_file):
    """The entries and buttons of a .ui file, by accessible name or text,
    mapped to the control IDs the Windows shell gives them (EditN 100 + N,
    Button17 317, Button18 318)."""
    root = ElementTree.parse(ui_file).getroot()
    found = {}
    for widget in root.iter("widget"):
        name = widget.get("name", "")
        texts = {}
        for prop in widget.findall("property"):
            value = prop.find("string")
            if value is not None:
                texts[prop.get("name")] = value.text or ""
        label = texts.get("accessibleName") or texts.get("text")
        for prefix, base in (("Edit", 100), ("Button", 300)):
            if name.startswith(prefix) and name[len(prefix):].isdigit():
                found[label] = base + int(name[len(prefix):])
    return found


def ui_geometry(ui_file, widget_name):
    """(x, y, width, height) of a widget as its .ui file lays it out at 96 DPI."""
    for widget in ElementTree.parse(ui_file).getroot().iter("widget"):
        if widget.get("name") == widget_name:
            rect = widget.find("property[@name='geometry']/rect")
            return tuple(int(rect.find(field).text) for field in ("x", "y", "width", "height"))
    raise TestFailure("no widget %s in %s" % (widget_name, ui_file))


CALCULATOR_UI = os.path.join(SOURCE_DIR, "resources", "Unit1.ui")
CALCULATOR_IDS = control_ids(CALCULATOR_UI)


BUILD_DIR = None
ARTIFACTS = None


def program_path():
    return os.path.join(BUILD_DIR, "bin", "pricecalc.exe")


class WineTestCase(unittest.TestCase):
    """Each case on a display and Wine prefix of its own, ended after it."""
    tray = True
    log_pixels = None

    def setUp(self):
        name = self.id().rsplit(".", 2)[-2] + "." + self._testMethodName
        self.desktop = WineDesktop(os.path.join(ARTIFACTS, name), BUILD_DIR, tray=self.tray,
                                   log_pixels=self.log_pixels)
        # Whatever part of the desktop started is ended, even when the start fails.
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.desktop.__enter__()

    def start_calculator(self):
        """Starts pricecalc.exe and waits for its window: on X (mapped, with
        its title) and in the probe (the controls in place)."""
        program = program_path()
        if not os.path.exists(program):
            raise TestFailure("pricecalc.exe is not built (%s)" % program)
        started = time.monotonic()
        self.process = self.desktop.start(program)
        # Wine's first start in a prefix brings up its services: a margin.
        self.window = int(self.desktop.find_window(TITLE, 60))
        self.form = self.desktop.wait_controls(
            lambda c: (lambda w: w if w and w["children"] else None)(c.window("TForm1")), 20,
            "the calculator window's controls")
        print("window up %.1f s after the start" % (time.monotonic() - started), flush=True)
        return self.process

    def form_now(self):
        return self.desktop.wait_controls(lambda c: c.window("TForm1"), 10, "the calculator window")

    def entry_text(self, name):
        return Controls.text(self.form_now(), CALCULATOR_IDS[name])

    def click_control(self, window, control_id, button=1):
        child = Controls.control(window, control_id)
        if child is None:
            raise TestFailure("no control %d in %s" % (control_id, window["class"]))
        left, top, right, bottom = child["rect"]
        self.desktop.click((left + right) // 2, (top + bottom) // 2, button=button)

    def click_entry(self, name):
        self.click_control(self.form_now(), CALCULATOR_IDS[name])

    def type_into(self, name, value):
        """Replaces the entry's text by typing, as a user would."""
        self.click_entry(name)
        self.desktop.key("End", "shift+Home", "Delete")
        self.desktop.type(value)
        wait_for(lambda: self.entry_text(name) == value, 10, "%s typed into %s" % (value, name), interval=0.2)

    def press(self, button):
        self.click_control(self.form_now(), CALCULATOR_IDS[button])

    def message_box(self, caption, timeout=10):
        return self.desktop.wait_controls(
            lambda c: next((w for w in c.of_class("#32770", True) if w["title"] == caption), None), timeout,
            "the message box " + caption)


def run_tests():
    """Runs the calling script's cases: argv[1] is the Windows build tree,
    argv[2] the folder for screenshots and logs; further arguments name
    cases to run alone."""
    global BUILD_DIR, ARTIFACTS
    BUILD_DIR = os.path.abspath(sys.argv[1])
    ARTIFACTS = os.path.abspath(sys.argv[2])
    shutil.rmtree(ARTIFACTS, ignore_errors=True)
    os.makedirs(ARTIFACTS)
    unittest.main(module="__main__", argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
