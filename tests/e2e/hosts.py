"""Tray hosts and compositors that end-to-end tests start on their own
desktop: Debian's xfce4-panel (its notification area hosts XEmbed icons and
StatusNotifier items, with their menus over dbusmenu), a trayer started
late, and weston's headless compositor. Also a StatusNotifier client that
reads items as a host does, over the session bus."""
import glob
import os
import re
import shutil
import signal
import subprocess
import time

from gi.repository import Gio, GLib

from desktop import TestFailure, selection_owner, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def bus_call(service, path, interface, method, args=None, reply=None, timeout=5000):
    return session_bus().call_sync(service, path, interface, method, args,
                                   GLib.VariantType(reply) if reply else None,
                                   Gio.DBusCallFlags.NONE, timeout, None).unpack()


def bus_property(service, path, interface, name):
    try:
        return bus_call(service, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (interface, name)), "(v)")[0]
    except GLib.Error:
        return None


def name_has_owner(name):
    return bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                    GLib.Variant("(s)", (name,)), "(b)")[0]


def spawn_in(desktop, command, env):
    """Starts a process of the desktop's with an environment of its own."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop.processes.append(process)
    return process


def xembed_tray_owner(desktop):
    return selection_owner(desktop.env["DISPLAY"], "_NET_SYSTEM_TRAY_S0")


class StatusNotifierItems:
    """The items a StatusNotifier watcher holds, read as a host reads them."""

    @staticmethod
    def registered():
        items = bus_property(WATCHER, WATCHER_PATH, WATCHER, "RegisteredStatusNotifierItems")
        return list(items or [])

    @staticmethod
    def address(item):
        """(bus name, object path) of an entry such as ':1.8/StatusNotifierItem'."""
        service, _, path = item.partition("/")
        return service, "/" + path if path else "/StatusNotifierItem"

    @classmethod
    def property(cls, item, name):
        service, path = cls.address(item)
        return bus_property(service, path, "org.kde.StatusNotifierItem", name)

    @classmethod
    def menu_labels(cls, item):
        """The labels of the item's dbusmenu, top level, as GetLayout gives them."""
        service, _ = cls.address(item)
        menu = cls.property(item, "Menu")
        if not menu or menu == "/NO_DBUSMENU":
            return []
        _, layout = bus_call(service, menu, "com.canonical.dbusmenu", "GetLayout",
                             GLib.Variant("(iias)", (0, -1, ["label", "type", "icon-data"])), "(u(ia{sv}av))")
        labels = []
        for child in layout[2]:
            _, properties, _ = child
            if properties.get("type") != "separator":
                labels.append((properties.get("label", ""), len(properties.get("icon-data", b""))))
        return labels

    @classmethod
    def click_menu_item(cls, item, label):
        """Sends the item's menu entry with that label a click, as a host
        does when the user picks it."""
        service, _ = cls.address(item)
        menu = cls.property(item, "Menu")
        _, layout = bus_call(service, menu, "com.canonical.dbusmenu", "GetLayout",
                             GLib.Variant("(iias)", (0, -1, ["label"])), "(u(ia{sv}av))")
        for child in layout[2]:
            identifier, properties, _ = child
            if properties.get("label") == label:
                bus_call(service, menu, "com.canonical.dbusmenu", "Event",
                         GLib.Variant("(isvu)", (identifier, "clicked", GLib.Variant("i", 0), 0)))
                return
        raise TestFailure("no menu entry " + label)

    @classmethod
    def icon_sizes(cls, item):
        return sorted((w, h) for w, h, _ in (cls.property(item, "IconPixmap") or []))


class XfcePanel:
    """xfce4-panel with one panel along the bottom edge that holds only the
    notification area, configured by the xfconf channel shipped here."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.config = os.path.join(desktop.artifacts, "xfce-config")
        channel = os.path.join(self.config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        shutil.copy(os.path.join(HERE, "xfce4-panel", "xfce4-panel.xml"), channel)
        self.env = dict(desktop.env, XDG_CONFIG_HOME=self.config, HOME=desktop.artifacts)
        self.xfconfd = None
        self.process = None

    def start(self):
        # xfconfd reads the channel from XDG_CONFIG_HOME; started here, it
        # has this test's, not that of whoever activates it on the bus.
        if self.xfconfd is None or self.xfconfd.poll() is not None:
            daemon = glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd")[0]
            self.xfconfd = self._spawn([daemon])
            wait_for(lambda: name_has_owner("org.xfce.Xfconf"), 10, "xfconfd on the bus")
        self.process = self._spawn(["xfce4-panel", "--disable-wm-check"])
        wait_for(self.ready, 20, "xfce4-panel's notification area")
        return self

    def _spawn(self, command):
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desktop.processes.append(process)
        return process

    def ready(self):
        return (name_has_owner(WATCHER)
                and bus_property(WATCHER, WATCHER_PATH, WATCHER, "IsStatusNotifierHostRegistered")
                and xembed_tray_owner(self.desktop) != 0)

    def crash(self):
        """Ends the panel as a crash does: no goodbye to anyone."""
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(5)
        for plugin in subprocess.run(["pgrep", "-f", "xfce4/panel/wrapper"], capture_output=True,
                                     text=True).stdout.split():
            if self._ours(int(plugin)):
                os.kill(int(plugin), signal.SIGKILL)
        wait_for(lambda: not name_has_owner(WATCHER), 10, "the watcher to leave the bus")

    def _ours(self, pid):
        try:
            with open("/proc/%d/environ" % pid, "rb") as environ:
                return ("XDG_CONFIG_HOME=" + self.config).encode() in environ.read().split(b"\0")
        except OSError:
            return False

    def panel_geometry(self):
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "xfce4-panel"],
                             env=self.desktop.env, capture_output=True, text=True).stdout.split()
        best = None
        for window in ids:
            x, y, w, h = self.desktop.window_geometry(window)
            if w > 100 and (best is None or w > best[2]):
                best = (x, y, w, h)
        return best

    def icon_centre(self):
        """The centre of the first icon in the notification area: the first
        run of columns, from the left, where pixels differ from the panel's
        own colour (the commonest one)."""
        x, y, w, h = wait_for(self.panel_geometry, 10, "the panel window")
        width = min(w, 200)
        shot = self.desktop.screenshot("panel")
        strip = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, h, x, y), "txt:-"],
                               capture_output=True, text=True).stdout
        pixels = {}
        for line in strip.splitlines()[1:]:
            match = re.match(r"(\d+),(\d+):.*?#([0-9A-Fa-f]{6})", line)
            if match:
                pixels[(int(match.group(1)), int(match.group(2)))] = match.group(3)
        colours = list(pixels.values())
        background = max(set(colours), key=colours.count)
        # The panel's frame: its outer two columns and rows are not icons.
        columns = sorted({px for (px, py), colour in pixels.items()
                          if colour != background and 2 <= px < width - 2 and 2 <= py < h - 2})
        if not columns:
            return None
        left = right = columns[0]
        while right + 1 in columns:
            right += 1
        return x + (left + right) // 2, y + h // 2


class Weston:
    """weston's headless compositor: a Wayland display without a screen."""

    def __init__(self, desktop, name="wayland-pricecalc"):
        self.desktop = desktop
        self.runtime = os.path.join(desktop.artifacts, "runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.name = name
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": name}

    def start(self):
        env = dict(self.desktop.env, **self.env)
        env.pop("DISPLAY", None)
        with open(os.path.join(self.desktop.artifacts, "weston.log"), "w") as log:
            process = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=" + self.name,
                                        "--width=1024", "--height=768", "--idle-time=0", "--no-config"],
                                       env=env, stdout=subprocess.DEVNULL, stderr=log)
        self.desktop.processes.append(process)
        socket = os.path.join(self.runtime, self.name)
        wait_for(lambda: os.path.exists(socket), 15, "weston's socket")
        if process.poll() is not None:
            raise TestFailure("weston did not start")
        return self
