"""One kind of tray host after the other, in one run of pricecalc: an
xfce4-panel (a StatusNotifier host, on this test's own session bus) killed,
then a trayer (XEmbed only); and the same the other way round. The icon
appears in each host that comes, minimising takes the window off the window
list only while a host shows the icon, and a left click on the icon brings
the window back; in trayer the icon's tip shows while the pointer rests
on it."""
import signal
import subprocess
import sys
import unittest

from desktop import Desktop, wait_for
from e2e_tray import tray_icon as trayer_icon
from hosts import StatusNotifierItems, XfcePanel, xembed_tray_owner

TITLE = "产品价格计算器"
PROGRAM = ARTIFACTS = None


class HostSwitch(unittest.TestCase):
    def start(self, desktop):
        process = subprocess.Popen([PROGRAM], env=desktop.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        desktop.processes.append(process)
        return process, int(desktop.find_window(TITLE))

    @staticmethod
    def hidden(desktop, window):
        return "_NET_WM_STATE_HIDDEN" in desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])

    def minimise_to_tray_and_click_back(self, desktop, window, icon_centre):
        desktop.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: window not in desktop.client_list(), 5, "minimising to leave the window list")
        desktop.click(*icon_centre(), button=1)
        wait_for(lambda: window in desktop.client_list() and not self.hidden(desktop, window), 5,
                 "a left click on the icon to bring the window back")

    def plain_minimise(self, desktop, window):
        """With no host, a minimise keeps the window on the window list."""
        desktop.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: self.hidden(desktop, window), 5, "the window minimised")
        self.assertIn(window, desktop.client_list(), "no host shows the icon: the window stays on the list")
        desktop.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: not self.hidden(desktop, window), 5, "the window restored")

    @staticmethod
    def trayer_centre(desktop):
        x, y, w, h = wait_for(lambda: trayer_icon(desktop), 10, "the icon in trayer")
        return x + w // 2, y + h // 2

    @staticmethod
    def panel_centre(desktop, panel):
        wait_for(StatusNotifierItems.registered, 10, "the item with the panel's watcher")
        return wait_for(panel.icon_centre, 10, "the icon in the panel")

    def end(self, desktop, process, window):
        desktop.xdotool("windowactivate", "--sync", window)
        desktop.key("alt+F4")
        self.assertEqual(process.wait(10), 0)

    def test_panel_then_trayer(self):
        with Desktop(ARTIFACTS + "/panel-then-trayer") as desktop:
            panel = XfcePanel(desktop).start()
            process, window = self.start(desktop)
            self.minimise_to_tray_and_click_back(desktop, window, lambda: self.panel_centre(desktop, panel))
            desktop.screenshot("panel")

            panel.crash()
            wait_for(lambda: xembed_tray_owner(desktop) == 0, 5, "the panel's tray selection to go")
            self.plain_minimise(desktop, window)

            desktop.start_tray()
            x, y = self.trayer_centre(desktop)
            # The tip shows above the icon while the pointer rests on it.
            before = desktop.screenshot("trayer")
            desktop.xdotool("mousemove", "--sync", x, y)
            wait_for(lambda: desktop.pixel(desktop.screenshot("tip"), x, y - 18) != desktop.pixel(before, x, y - 18),
                     5, "the tip above the icon")
            self.minimise_to_tray_and_click_back(desktop, window, lambda: self.trayer_centre(desktop))
            self.end(desktop, process, window)

    def test_trayer_then_panel(self):
        with Desktop(ARTIFACTS + "/trayer-then-panel", tray=True) as desktop:
            process, window = self.start(desktop)
            self.trayer_centre(desktop)
            self.minimise_to_tray_and_click_back(desktop, window, lambda: self.trayer_centre(desktop))

            desktop.trayer.send_signal(signal.SIGKILL)
            desktop.trayer.wait(5)
            wait_for(lambda: xembed_tray_owner(desktop) == 0, 5, "trayer's selection to go")
            self.plain_minimise(desktop, window)

            panel = XfcePanel(desktop).start()
            item = wait_for(lambda: (StatusNotifierItems.registered() or [None])[0], 10,
                            "the item with the panel's watcher")
            self.assertEqual(StatusNotifierItems.property(item, "ToolTip")[2], TITLE)
            desktop.screenshot("panel")
            self.minimise_to_tray_and_click_back(desktop, window, lambda: self.panel_centre(desktop, panel))
            self.end(desktop, process, window)


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
