"""The real calculator window on a real X server: its title and size, real
typing through the key filter, OK by a mouse click, the two message boxes,
the dialogs from the menu, and Alt+F4."""
from desktop import (CL_BTNFACE, CL_INACTIVE_CAPTION_TEXT, CL_MENU, CL_SCROLLBAR, WORKED_EXAMPLE, CalculatorTestCase,
                     run_tests, wait_for)

RESULTS = ("FOB价格：", "CFR价格：", "CFI 价格：")


class CalculatorWindow(CalculatorTestCase):
    def test_starts_at_its_size_with_the_presets(self):
        width, height = self.desktop.window_geometry(self.window)[2:]
        self.assertEqual(width, 275)
        self.assertTrue(346 + 15 <= height <= 346 + 30, "346 high below the menu bar (%d)" % height)
        self.assertEqual([self.text_of(n) for n in ("退税率(B)", "增值税率(C)", "保险加成率(K)")], ["17", "17", "10"])

    def test_the_key_filter_lets_only_digits_and_full_stops_through(self):
        self.desktop.click(*self.a11y.centre(self.entry("含税单价(A)")))
        self.desktop.type("1a-, 0x0.5")
        wait_for(lambda: self.text_of("含税单价(A)").endswith("5"), 5, "the last typed digit")
        self.assertEqual(self.text_of("含税单价(A)"), "100.5")

    def test_ok_computes_the_worked_example_in_the_designed_colours(self):
        self.fill(WORKED_EXAMPLE)
        self.press("OK")
        wait_for(lambda: self.text_of("CFI 价格："), 5, "the results")
        self.assertEqual([self.text_of(n) for n in RESULTS], ["11.42891101", "12.08077834", "12.18803303"])

        shot = self.desktop.screenshot("calculator")
        left, top, _, height = self.desktop.window_geometry(self.window)
        menu_bar = height - 346
        self.assertEqual(self.desktop.pixel(shot, left + 5, top + menu_bar + 40), CL_INACTIVE_CAPTION_TEXT)
        self.assertEqual(self.desktop.pixel(shot, left + 3 + 150 + 75, top + menu_bar + 81 + 132 + 10), CL_SCROLLBAR)
        self.assertEqual(self.desktop.pixel(shot, left + 3 + 22 + 90, top + menu_bar + 81 + 21 + 10), CL_MENU)

    def test_ok_after_ce_asks_for_the_missing_values(self):
        self.fill(WORKED_EXAMPLE)
        self.press("OK")
        wait_for(lambda: self.text_of("FOB价格："), 5, "the results")
        self.press("CE")
        wait_for(lambda: self.text_of("FOB价格：") == "", 5, "CE")
        self.assertEqual(self.text_of("退税率(B)"), "17")
        self.press("OK")
        self.a11y.find_text_anywhere("各项的值均不能为空，请重新输入！")
        self.desktop.find_window("提示")
        self.desktop.screenshot("missing-value")
        self.desktop.key("Return")
        self.desktop.wait_window_gone("提示", 5)

    def test_a_pasted_text_that_is_no_number_ends_in_the_error_box(self):
        self.fill(WORKED_EXAMPLE)
        self.paste_into("退税率(B)", b"abc")
        wait_for(lambda: self.text_of("退税率(B)") == "abc", 5, "the pasted text")
        self.press("OK")
        self.a11y.find_text_anywhere("'abc' is not a valid floating point value.")
        self.desktop.find_window("pricecalc")
        self.desktop.screenshot("conversion-error")
        self.desktop.key("Return")
        self.desktop.wait_window_gone("pricecalc", 5)
        self.assertEqual(self.text_of("FOB价格："), "")

    def test_the_menu_opens_the_dialogs_and_enter_closes_them(self):
        self.type_into("汇率(H)", "8.27")
        for item, caption in (("公式(F)", "公式"), ("关于(A)", "关于")):
            with self.subTest(caption):
                self.desktop.click(*self.a11y.centre(self.a11y.find("menu item", "菜单(M)")))
                self.desktop.click(*self.a11y.centre(self.a11y.find("menu item", item)))
                dialog = self.desktop.find_window(caption)
                self.a11y.find("push button", "确定") # laid out and painted
                dx, dy, dw, dh = self.desktop.window_geometry(dialog)
                self.assertEqual((dw, dh), (269, 223))
                # The banner is decoded before the dialog is shown: wait for it on screen.
                banner = lambda: {self.desktop.pixel(shot(), dx + px, dy + 30) for px in (20, 60, 134, 200, 250)}
                shot = lambda: self.desktop.screenshot("dialog-" + caption)
                wait_for(lambda: len(banner()) > 1, 5, "the banner of " + caption)
                self.assertEqual(self.desktop.pixel(shot(), dx + 5, dy + 100), CL_BTNFACE)
                self.desktop.key("Return")
                self.desktop.wait_window_gone(caption, 5)
        self.assertEqual(self.text_of("汇率(H)"), "8.27")

    def test_alt_f4_ends_with_exit_code_0(self):
        self.desktop.xdotool("windowactivate", "--sync", self.window)
        self.desktop.key("alt+F4")
        self.assertEqual(self.process.wait(10), 0)


if __name__ == "__main__":
    run_tests()
