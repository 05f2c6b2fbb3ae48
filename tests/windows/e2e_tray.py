"""pricecalc.exe's notification-area icon under Wine, in trayer: embedded
with its tip, minimise to it and a left click back, the menu and 退出, and a
tray host that starts after the program."""
import re

from wine_desktop import CALCULATOR_IDS, TITLE, Controls, WineTestCase, run_tests, wait_for
import wine_desktop


WM_SYSCOMMAND, SC_MINIMIZE = 0x0112, 0xF020


class WithTray(WineTestCase):
    tray = True

    def setUp(self):
        super().setUp()
        self.start_calculator()
        self.icon = wait_for(lambda: (self.desktop.tray_icons() or [None])[0], 15, "the icon in trayer")

    def click_icon(self, button):
        x, y, w, h = self.icon
        self.desktop.click(x + w // 2, y + h // 2, button=button)

    def test_the_icon_is_embedded_with_its_tip(self):
        x, y, w, h = self.icon
        self.desktop.xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
        tip = self.desktop.wait_controls(
            lambda c: next((t for t in c.of_class("tooltips_class32", True) if t["text"]), None), 15, "the tip",
            "tooltips_class32")
        self.assertEqual(tip["text"], TITLE)
        self.desktop.screenshot("tray-tip")

    def test_minimise_leaves_the_window_list_and_a_left_click_restores(self):
        self.assertIn(self.window, self.desktop.client_list())
        self.desktop.xdotool("windowminimize", "--sync", self.window)
        wait_for(lambda: self.window not in self.desktop.client_list(), 10, "the window to leave the client list")
        self.click_icon(1)
        wait_for(lambda: self.window in self.desktop.client_list(), 10, "the window to come back")
        active = lambda: re.findall(r"0x[0-9a-f]+", self.desktop.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        wait_for(lambda: active() and int(active()[0], 16) == self.window, 10, "the window to be active")
        self.assertFalse(self.form_now()["iconic"])

    def test_typing_after_a_restore_from_the_tray_goes_to_the_entry_that_had_the_focus(self):
        # The second entry: the first one is where a form without a
        # remembered control would put the focus.
        self.type_into("退税率(B)", "12")
        for how in ("the window manager", "the minimise command"):
            with self.subTest(how):
                if how == "the window manager":
                    self.desktop.xdotool("windowminimize", "--sync", self.window)
                else:
                    self.desktop.probe("post", "TForm1", WM_SYSCOMMAND, SC_MINIMIZE, 0)
                wait_for(lambda: self.window not in self.desktop.client_list(), 10, "the window to go to the tray")
                self.click_icon(1)
                wait_for(lambda: self.window in self.desktop.client_list(), 10, "the window to come back")
                form = self.form_now()
                entry = next(c for c in form["children"] if c["id"] == CALCULATOR_IDS["退税率(B)"])
                wait_for(lambda: self.form_now()["focus"] == entry["hwnd"], 10, "the focus back in the entry",
                         interval=0.2)
                before = self.entry_text("退税率(B)")
                self.desktop.type("3")
                wait_for(lambda: self.entry_text("退税率(B)") == before + "3", 10, "the typed digit in the entry",
                         interval=0.2)

    def test_a_right_click_opens_the_menu_and_exit_ends_with_code_0(self):
        self.click_icon(3)
        menu = self.desktop.wait_controls(lambda c: c.window("#32768"), 10, "the popup menu", "#32768")
        self.assertTrue(menu["visible"])
        self.desktop.screenshot("tray-menu")
        # 关于 above 退出, two rows of one height between equal borders. The
        # mouse, not the keyboard: while the menu is up Wine's X focus may
        # sit on no window of the program (its caption goes grey).
        left, top, right, bottom = menu["rect"]
        self.desktop.click((left + right) // 2, top + (bottom - top) * 3 // 4)
        self.assertEqual(self.process.wait(30), 0)
        wait_for(lambda: not self.desktop.tray_icons(), 10, "the icon to leave the tray")


class StartedMinimised(WineTestCase):
    tray = True

    def test_a_restore_after_start_min_gives_the_focus_to_the_first_entry(self):
        program = self.desktop.wine(["winepath", "-w", wine_desktop.program_path()]).strip()
        self.process = self.desktop.start("start", "/min", "/wait", program)
        wait_for(lambda: self.desktop.tray_icons(), 60, "the icon in trayer")
        # Minimised into the tray: the window made and hidden, as a restore
        # finds it. A click that came before would meet a start not yet done;
        # the icon is found again, as trayer may have moved it meanwhile.
        self.desktop.wait_controls(lambda c: c.window("TForm1", visible=False), 20, "the calculator window in the tray")
        x, y, w, h = wait_for(lambda: (self.desktop.tray_icons() or [None])[0], 10, "the icon in trayer")
        self.desktop.click(x + w // 2, y + h // 2)
        form = self.desktop.wait_controls(lambda c: c.window("TForm1"), 20, "the restored window")
        entry = next(c for c in form["children"] if c["id"] == CALCULATOR_IDS["含税单价(A)"])
        wait_for(lambda: self.desktop.controls().window("TForm1")["focus"] == entry["hwnd"], 10,
                 "the focus in the first entry", interval=0.2)
        # Keys reach the program once the X server's active window is its
        # own; under load Wine may leave the restored window unactivated in X,
        # and a user would click it: activating it changes no Win32 focus.
        if self.desktop.run(["xdotool", "getactivewindow", "getwindowname"], check_rc=False).strip() != TITLE:
            self.desktop.xdotool("windowactivate", "--sync", self.desktop.find_window(TITLE))
        self.desktop.type("7")
        wait_for(lambda: Controls.text(self.desktop.controls().window("TForm1"), entry["id"]) == "7", 10,
                 "the typed digit in the first entry", interval=0.2)


class LateTrayHost(WineTestCase):
    tray = False

    def test_a_tray_host_that_starts_later_gets_the_icon(self):
        self.start_calculator()
        self.assertEqual(self.desktop.tray_icons(), [])
        self.desktop.start_tray()
        wait_for(lambda: self.desktop.tray_icons(), 20, "the icon in the late trayer")
        self.desktop.xdotool("windowminimize", "--sync", self.window)
        wait_for(lambda: self.window not in self.desktop.client_list(), 10, "the window to go to the tray")


if __name__ == "__main__":
    run_tests()
