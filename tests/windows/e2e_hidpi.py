"""pricecalc.exe at 150 %: with LogPixels 144 the window is laid out 1.5
times as large by the program itself (per-monitor DPI aware), not stretched
by the system."""
from wine_desktop import CALCULATOR_IDS, CALCULATOR_UI, Controls, WineTestCase, run_tests, ui_geometry


def size(rect):
    left, top, right, bottom = rect
    return right - left, bottom - top


class At150Percent(WineTestCase):
    log_pixels = 144

    def test_the_window_is_one_and_a_half_times_as_large_and_crisp(self):
        self.assertEqual(self.desktop.metrics()["logpixels"], 144)
        self.start_calculator()
        self.assertEqual(self.form["dpi"], 144, "the window lays itself out at the system's DPI")
        width, _ = size(self.form["client"])
        self.assertAlmostEqual(width, 1.5 * ui_geometry(CALCULATOR_UI, "TForm1")[2], delta=1)
        # The controls are laid out anew, not the 96-DPI bitmap enlarged.
        for name, widget in (("含税单价(A)", "Edit4"), ("OK", "Button17")):
            with self.subTest(name):
                control = Controls.control(self.form, CALCULATOR_IDS[name])
                _, _, ui_width, ui_height = ui_geometry(CALCULATOR_UI, widget)
                self.assertAlmostEqual(size(control["rect"])[0], 1.5 * ui_width, delta=1)
                self.assertAlmostEqual(size(control["rect"])[1], 1.5 * ui_height, delta=1)
        self.desktop.screenshot("calculator-150")


if __name__ == "__main__":
    run_tests()
