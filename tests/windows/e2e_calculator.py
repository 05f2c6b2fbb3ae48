"""pricecalc.exe under Wine on a real X server: the window with its title
and presets, the worked example typed with real keys in the designed
colours, the key filter and paste, both message boxes, both dialogs from
the menu."""
from wine_desktop import CALCULATOR_IDS, CALCULATOR_UI, TITLE, Controls, WineTestCase, run_tests, ui_geometry, wait_for

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import CL_BTNFACE, CL_INACTIVE_CAPTION_TEXT, CL_MENU, CL_SCROLLBAR, WORKED_EXAMPLE  # noqa: E402

RESULTS = ("FOB价格：", "CFR价格：", "CFI 价格：")
PRESETS = {"退税率(B)": "17", "增值税率(C)": "17", "保险加成率(K)": "10"}
IDOK = 1


class CalculatorWindow(WineTestCase):
    def setUp(self):
        super().setUp()
        self.start_calculator()

    def test_the_window_maps_with_its_title_and_the_presets(self):
        self.assertEqual(self.form["title"], TITLE)
        self.assertIn("_NET_WM_NAME(UTF8_STRING) = \"%s\"" % TITLE,
                      self.desktop.run(["xprop", "-id", str(self.window), "_NET_WM_NAME"]))
        left, top, right, bottom = self.form["client"]
        _, _, width, height = ui_geometry(CALCULATOR_UI, "TForm1")
        self.assertEqual(right - left, width)
        # The layout's height holds the menu bar, which the client area does not.
        self.assertTrue(height - 30 <= bottom - top < height, "client height %d" % (bottom - top))
        self.assertEqual({name: self.entry_text(name) for name in PRESETS}, PRESETS)
        self.desktop.screenshot("calculator-100")

    def test_the_worked_example_typed_with_real_keys_in_the_designed_colours(self):
        for name, value in WORKED_EXAMPLE:
            self.type_into(name, value)
        self.press("OK")
        wait_for(lambda: self.entry_text("CFI 价格："), 10, "the results", interval=0.2)
        self.assertEqual([self.entry_text(n) for n in RESULTS], ["11.42891101", "12.08077834", "12.18803303"])

        shot = self.desktop.screenshot("worked-example")
        form = self.form_now()
        left, top = form["client_origin"]
        self.assertEqual(self.desktop.pixel(shot, left + 5, top + 40), CL_INACTIVE_CAPTION_TEXT, "the window")
        # Inside each entry's frame, right of its text.
        for name, colour in (("FOB价格：", CL_SCROLLBAR), ("含税单价(A)", CL_MENU)):
            _, entry_top, entry_right, entry_bottom = Controls.control(form, CALCULATOR_IDS[name])["rect"]
            self.assertEqual(self.desktop.pixel(shot, entry_right - 8, (entry_top + entry_bottom) // 2), colour, name)

    def test_a_letter_and_ctrl_v_are_discarded_and_shift_insert_pastes(self):
        self.type_into("含税单价(A)", "1")
        self.desktop.set_clipboard(b"99")
        self.desktop.type("a")
        self.desktop.key("ctrl+v")
        self.desktop.type("2")
        wait_for(lambda: self.entry_text("含税单价(A)") == "12", 10, "the digit after the letter and Ctrl+V",
                 interval=0.2)
        self.desktop.key("shift+Insert")
        wait_for(lambda: self.entry_text("含税单价(A)") == "1299", 10, "the pasted digits", interval=0.2)

    def test_the_missing_value_box_and_the_error_box(self):
        self.press("CE")
        wait_for(lambda: self.entry_text("退税率(B)") == "17" and self.entry_text("含税单价(A)") == "", 10, "CE",
                 interval=0.2)
        self.press("OK")
        box = self.message_box("提示")
        self.assertIn("各项的值均不能为空，请重新输入！", [child["text"] for child in box["children"]])
        self.assertIn("确定", [child["text"] for child in box["children"] if child["class"] == "Button"])
        self.desktop.screenshot("missing-value")
        self.desktop.key("Return")
        self.desktop.wait_controls(lambda c: not c.of_class("#32770", True), 10, "the box to close")

        for name, value in WORKED_EXAMPLE:
            self.type_into(name, value)
        self.desktop.set_clipboard(b"abc")
        self.click_entry("退税率(B)")
        self.desktop.key("End", "shift+Home", "Delete", "shift+Insert")
        wait_for(lambda: self.entry_text("退税率(B)") == "abc", 10, "the pasted text", interval=0.2)
        self.press("OK")
        application = self.desktop.controls().window("TApplication", visible=None)
        self.assertIsNotNone(application, "the application window")
        box = self.message_box("pricecalc")
        self.assertEqual(application["title"], "pricecalc")
        self.assertIn("'abc' is not a valid floating point value.", [child["text"] for child in box["children"]])
        self.desktop.screenshot("conversion-error")
        self.desktop.key("Return")
        self.desktop.wait_controls(lambda c: not c.of_class("#32770", True), 10, "the box to close")
        self.assertEqual(self.entry_text("FOB价格："), "")

    def test_a_box_quoting_the_32767_characters_of_an_entry_fits_the_screen_with_its_button(self):
        for name, value in WORKED_EXAMPLE:
            self.type_into(name, value)
        # W: the widest letter of the box's font, in one run without a break.
        pasted = "W" * 32767
        self.desktop.set_clipboard(pasted.encode())
        self.click_entry("国内运杂费和(G)")
        self.desktop.key("End", "shift+Home", "Delete", "shift+Insert")
        wait_for(lambda: self.entry_text("国内运杂费和(G)") == pasted, 10, "the pasted text", interval=0.2)
        self.press("OK")
        box = self.message_box("pricecalc")
        self.desktop.screenshot("long-quote-box")
        screen = (0, 0) + tuple(self.desktop.screen)
        inside = lambda rect: (rect[0] >= screen[0] and rect[1] >= screen[1] and rect[2] <= screen[2]
                               and rect[3] <= screen[3])
        self.assertTrue(inside(box["rect"]), "the box %s on the screen %s" % (box["rect"], screen))
        ok = next(child for child in box["children"] if child["id"] == IDOK)
        self.assertTrue(ok["visible"] and inside(ok["rect"]), "the OK button %s" % ok["rect"])
        text = next(child["text"] for child in box["children"] if "is not a valid" in child["text"])
        self.assertTrue(text.startswith("'WWW") and text.endswith("WWW' is not a valid floating point value."),
                        text)
        self.assertIn("\u2026", text)
        # Reached with the mouse, not only with Enter.
        self.click_control(box, IDOK)
        self.desktop.wait_controls(lambda c: not c.of_class("#32770", True), 10, "the box to close with a click")

    def test_both_dialogs_open_from_the_menu_and_close_with_enter(self):
        for accelerator, window_class, caption in (("f", "TFormulafrm", "公式"), ("a", "Taboutfrm", "关于")):
            with self.subTest(caption):
                self.desktop.xdotool("windowactivate", "--sync", self.window)
                self.desktop.key("alt+m", accelerator)
                dialog = self.desktop.wait_controls(lambda c: c.window(window_class), 15, "the dialog " + caption)
                self.assertEqual(dialog["title"], caption)
                left, top, right, bottom = dialog["client"]
                self.assertEqual((right - left, bottom - top), (269, 223))
                self.assertIsNotNone(Controls.control(dialog, IDOK), "the glyph button")
                self.assertFalse(self.desktop.controls().window("TForm1")["enabled"], "the owner is disabled")
                if window_class == "Taboutfrm":
                    texts = [child["text"] for child in dialog["children"]]
                    self.assertIn("版本号：V1.0", texts)
                    self.assertTrue(any(text.startswith("E-Mail：") and len(text) > len("E-Mail：") for text in texts),
                                    texts)
                shot = self.desktop.screenshot("dialog-" + caption)
                x, y = dialog["client_origin"]
                self.assertEqual(self.desktop.pixel(shot, x + 5, y + 100), CL_BTNFACE, "the dialog's body")
                self.desktop.key("Return")
                self.desktop.wait_controls(lambda c: c.window(window_class) is None, 10, caption + " to close")
                self.assertTrue(self.form_now()["enabled"])


if __name__ == "__main__":
    run_tests()
