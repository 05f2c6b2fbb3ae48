"""Tray hosts that are not there when pricecalc starts, or die under it: a
trayer or an xfce4-panel that starts after the program gets the icon, and
minimising then goes to the tray; a host that dies while the window is
minimised to it puts the window back on the window list; with no host a
minimise is a plain one. And a quick second click on the icon counts."""
import os
import signal
import subprocess
import sys
import time
import unittest

from desktop import Desktop, wait_for
from e2e_tray import tray_icon as trayer_icon
from hosts import XfcePanel

TITLE = "产品价格计算器"
NO_AREA = "Cannot Create System Shell Notification Icon"
PROGRAM = ARTIFACTS = None


class LateAndLostHosts(unittest.TestCase):
    def start_without_host(self, desktop):
        """pricecalc started while no notification area exists, once it has
        reported that it runs without one."""
        log_path = os.path.join(desktop.artifacts, "stderr.txt")
        with open(log_path, "w") as log:
            process = subprocess.Popen([PROGRAM], env=desktop.env, stdout=subprocess.DEVNULL, stderr=log)
        desktop.processes.append(process)
        window = int(desktop.find_window(TITLE))

        def reported():
            with open(log_path) as log:
                return NO_AREA in log.read()
        wait_for(reported, 10, "the start without a notification area")
        return process, window

    @staticmethod
    def hidden(desktop, window):
        return "_NET_WM_STATE_HIDDEN" in desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])

    def minimise_to_tray(self, desktop, window):
        desktop.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: window not in desktop.client_list(), 5, "minimising to leave _NET_CLIENT_LIST")

    def test_late_trayer_gets_the_icon_and_its_death_gives_the_window_back(self):
        with Desktop(ARTIFACTS + "/late-trayer") as desktop:
            process, window = self.start_without_host(desktop)
            desktop.start_tray()
            wait_for(lambda: trayer_icon(desktop), 10, "the icon in the late tray")
            desktop.screenshot("late-trayer")
            self.minimise_to_tray(desktop, window)

            desktop.trayer.send_signal(signal.SIGKILL)
            wait_for(lambda: window in desktop.client_list(), 5, "the window back on the window list")
            self.assertTrue(self.hidden(desktop, window), "it comes back minimised")

            desktop.xdotool("windowactivate", "--sync", window)
            wait_for(lambda: not self.hidden(desktop, window), 5, "the window restored")
            # With no host left, a minimise is a plain one: on the window list.
            desktop.xdotool("windowminimize", "--sync", window)
            wait_for(lambda: self.hidden(desktop, window), 5, "the window minimised")
            self.assertIn(window, desktop.client_list())
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)

    def test_late_panel_gets_the_icon_and_again_after_a_crash(self):
        with Desktop(ARTIFACTS + "/late-panel") as desktop:
            process, window = self.start_without_host(desktop)
            panel = XfcePanel(desktop).start()
            icon = wait_for(panel.icon_centre, 10, "the icon in the late panel")
            self.minimise_to_tray(desktop, window)

            panel.crash()
            wait_for(lambda: window in desktop.client_list(), 5, "the window back on the window list")
            self.assertTrue(self.hidden(desktop, window), "it comes back minimised")

            panel.start()
            icon = wait_for(panel.icon_centre, 10, "the icon in the restarted panel")
            desktop.screenshot("restarted-panel")
            desktop.xdotool("windowactivate", "--sync", window)
            wait_for(lambda: not self.hidden(desktop, window), 5, "the window restored")
            self.minimise_to_tray(desktop, window)
            desktop.click(*icon, button=1)
            wait_for(lambda: window in desktop.client_list() and not self.hidden(desktop, window), 5,
                     "a left click on the icon to restore the window")
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)

    # Qt reports a second press within its double-click interval (400 ms)
    # as a double-click only; its release still restores.
    def test_second_click_within_the_double_click_interval_restores(self):
        with Desktop(ARTIFACTS + "/quick-click", tray=True) as desktop:
            process = desktop.spawn([PROGRAM])
            window = int(desktop.find_window(TITLE))
            x, y, w, h = wait_for(lambda: trayer_icon(desktop), 10, "the icon in the tray")
            desktop.xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
            # The first click lands while the window is shown and changes nothing.
            first = time.monotonic()
            desktop.xdotool("click", 1)
            self.minimise_to_tray(desktop, window)
            desktop.xdotool("click", 1)
            interval = time.monotonic() - first
            if interval > 0.35:
                self.skipTest("the two clicks came %.2f s apart, not within the double-click interval" % interval)
            wait_for(lambda: window in desktop.client_list(), 5, "the quick second click to restore the window")
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
