"""pricecalc.exe under Wine started the ways Windows starts a program: asked
to show minimised (start /min) it goes to the tray, maximised (start /max)
its window is maximised, and two copies at once each have their own window
and their own tray icon."""
import re

from wine_desktop import TITLE, TestFailure, WineTestCase, program_path, run_tests, wait_for

WS_MAXIMIZE = 0x01000000


class StartUp(WineTestCase):
    def start_with(self, *options):
        """Starts pricecalc.exe through Wine's start, which passes the show
        request in the program's start-up information."""
        self.desktop.start("start", *options, "/unix", program_path())

    def shown_windows(self):
        """The X ids of the mapped windows titled as the calculator."""
        out = self.desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(TITLE)],
                               check_rc=False)
        return sorted(int(w) for w in out.split())

    def tray_icons(self):
        try:
            return self.desktop.tray_icons()
        except TestFailure:
            # A window that went while the tree was walked: ask again.
            return []

    def click_icon(self, icon, button=1):
        x, y, w, h = icon
        self.desktop.click(x + w // 2, y + h // 2, button=button)

    def test_start_min_goes_to_the_tray_and_a_left_click_brings_the_window(self):
        self.start_with("/min")
        icon = wait_for(lambda: (self.tray_icons() or [None])[0], 60, "the icon in trayer")
        self.desktop.wait_controls(
            lambda c: c.window("TApplication", visible=None) and c.window("TApplication", visible=None)["iconic"]
            and c.window("TForm1", visible=None) and not c.window("TForm1", visible=None)["visible"],
            20, "the application minimised with its window hidden")
        self.assertEqual(self.shown_windows(), [])
        self.desktop.screenshot("started-minimised")
        self.click_icon(icon)
        window = int(self.desktop.find_window(TITLE, 10))
        wait_for(lambda: window in self.desktop.client_list(), 10, "the window on the window list")
        self.assertFalse(self.form_now()["iconic"])

    def test_start_max_maximises_the_window(self):
        self.start_with("/max")
        window = int(self.desktop.find_window(TITLE, 60))
        state = lambda: self.desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])  # noqa: E731
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in state() and "_NET_WM_STATE_MAXIMIZED_HORZ" in state(),
                 20, "the window maximised")
        # Maximised as Windows keeps it (IsZoomed); the window has no
        # maximise box and a fixed border, so its size is the window
        # manager's to give.
        self.assertTrue(self.form_now()["style"] & WS_MAXIMIZE, "WS_MAXIMIZE in the style")
        self.desktop.screenshot("started-maximised")

    def test_two_copies_each_with_its_own_window_and_tray_icon(self):
        self.desktop.start(program_path())
        self.desktop.start(program_path())
        windows = wait_for(lambda: (lambda w: w if len(w) == 2 else None)(self.shown_windows()), 60,
                           "two calculator windows")
        forms = self.desktop.wait_controls(
            lambda c: (lambda f: f if len({w["pid"] for w in f}) == 2 else None)(c.of_class("TForm1", True)), 20,
            "two calculator windows in two processes")
        self.assertEqual(len(forms), 2)
        icons = wait_for(lambda: (lambda i: i if len(i) == 2 else None)(self.tray_icons()), 20,
                         "two icons in trayer")
        self.desktop.screenshot("two-copies")

        # Both minimised to the tray; each icon brings back one window, the
        # other icon the other one.
        for window in windows:
            self.desktop.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: not set(windows) & set(self.desktop.client_list()), 10, "both windows in the tray")
        self.click_icon(icons[0])
        first = wait_for(lambda: (lambda w: w if len(w) == 1 else None)(
            [w for w in windows if w in self.desktop.client_list()]), 10, "one window back")
        self.click_icon(icons[1])
        wait_for(lambda: all(w in self.desktop.client_list() for w in windows), 10, "the other window back")
        self.assertEqual(len(self.tray_icons()), 2)
        self.assertEqual(len(set(windows) - set(first)), 1)


if __name__ == "__main__":
    run_tests()
