"""The tray icon on a real notification area (trayer): embedded at start,
animated, minimising takes pricecalc off the window list, a left click
brings it back, a right click opens 关于 and 退出, 退出 ends it. Then the
same program on a desktop without any notification area."""
import re
import subprocess
import time

from desktop import ProgramTestCase, run_tests, wait_for


def tray_icon(desktop):
    """The geometry (x, y, width, height) of pricecalc's icon inside trayer, or None."""
    return desktop.tray_icon()


def icon_pixels(desktop, icon):
    """The icon's pixels straight from the X server, as raw RGB bytes."""
    x, y, w, h = icon
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "rgb:-"],
                          env=desktop.env, capture_output=True).stdout


class WithTray(ProgramTestCase):
    tray = True

    def setUp(self):
        started = time.monotonic()
        self.process, self.window, self.a11y = self.start_program()
        self.icon = wait_for(lambda: tray_icon(self.desktop), 10, "the icon in the tray")
        self.embedded_after = time.monotonic() - started

    def click_icon(self, button):
        x, y, w, h = self.icon
        self.desktop.click(x + w // 2, y + h // 2, button=button)

    def test_the_icon_is_embedded_and_animated_every_2000_ms(self):
        # The goal is two seconds; the margin is for a loaded two-core machine.
        self.assertLess(self.embedded_after, 5.0)
        changes, previous, watch_start = [], None, time.monotonic()
        while time.monotonic() - watch_start < 7.0:
            pixels = icon_pixels(self.desktop, self.icon)
            if previous is not None and pixels != previous:
                changes.append(time.monotonic())
            previous = pixels
        self.desktop.screenshot("tray-icon")
        self.assertGreaterEqual(len(changes), 2, "the icon's image changes")
        gaps = [later - earlier for earlier, later in zip(changes, changes[1:])]
        # Each gap is 2000 ms of timer plus however long a grab of the screen
        # took to see it, which on a machine running the suite side by side
        # can be half a second; a period of 1000 or 3000 ms still fails.
        self.assertTrue(all(1.2 <= gap <= 3.5 for gap in gaps), "changes about 2000 ms apart %s" % gaps)
        self.assertAlmostEqual(sum(gaps) / len(gaps), 2.0, delta=0.7)

    def test_minimise_leaves_the_window_list_and_a_left_click_brings_it_back(self):
        self.assertIn(self.window, self.desktop.client_list())
        self.desktop.xdotool("windowminimize", "--sync", self.window)
        wait_for(lambda: self.window not in self.desktop.client_list(), 5, "the window to leave the client list")
        self.click_icon(1)
        wait_for(lambda: self.window in self.desktop.client_list(), 5, "the window to come back")
        active = lambda: re.findall(r"0x[0-9a-f]+", self.desktop.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        wait_for(lambda: active() and int(active()[0], 16) == self.window, 5, "the window to be active")
        self.assertIn("IsViewable", self.desktop.run(["xwininfo", "-id", str(self.window)]))

    def test_a_right_click_opens_about_and_exit_and_exit_ends_the_program(self):
        self.a11y.find("push button", "OK") # the accessibility bridge is up
        self.click_icon(3)
        items = self.a11y.focused_items("menu item", ["Down", "Down"], lambda key: self.desktop.key(key))
        self.assertEqual([item.name for item in items], ["关于(A)", "退出(X)"])
        self.desktop.screenshot("tray-menu")
        self.desktop.click(*self.a11y.centre(items[1]))
        self.assertEqual(self.process.wait(10), 0)
        wait_for(lambda: tray_icon(self.desktop) is None, 5, "the icon to leave the tray")


class WithoutTray(ProgramTestCase):
    tray = False

    def test_minimises_as_usual_and_reports_the_missing_notification_area(self):
        process, window, _ = self.start_program(stderr=subprocess.PIPE, text=True)
        self.desktop.xdotool("windowminimize", "--sync", window)
        state = lambda: self.desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" in state(), 5, "the window to be minimised")
        self.assertIn(window, self.desktop.client_list(), "without a tray host the window keeps its place")
        self.desktop.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in state(), 5, "the window to come back")
        self.desktop.key("alt+F4")
        self.assertEqual(process.wait(10), 0)
        self.assertIn("Cannot Create System Shell Notification Icon", process.stderr.read())


if __name__ == "__main__":
    run_tests()
