"""The menu pictures under Wine keep their transparency at 100 % and 150 %:
around each picture of the menu bar and of the popup menu lies the menu's
own colour (or the highlight's), not a black or white square, and the
picture itself is drawn, not inverted."""
import subprocess

from wine_desktop import WineTestCase, run_tests, wait_for

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import CL_MENU  # noqa: E402


def region(path, left, top, width, height):
    """The pixels of a screenshot's rectangle, as (x, y, (r, g, b))."""
    out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    pixels = []
    for line in out.splitlines()[1:]:
        place, colour = line.split(":", 1)
        x, y = (int(v) for v in place.split(","))
        rgb = tuple(int(float(v)) for v in colour.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
        pixels.append((left + x, top + y, rgb))
    return pixels


class MenuPictures(WineTestCase):
    log_pixels = None

    def scale(self):
        return (self.log_pixels or 96) / 96

    def check_picture_area(self, shot, left, top, width, height, background, what):
        """No picture has black pixels, and none is drawn on a square of its own."""
        pixels = region(shot, left, top, width, height)
        dark = [p for p in pixels if max(p[2]) < 20]
        self.assertEqual(dark, [], "%s: black pixels where the picture is transparent" % what)
        self.assertGreater(sum(1 for p in pixels if p[2] == background), len(pixels) // 3,
                           "%s: the menu's colour around the picture" % what)
        # Every picture has saturated colours: drawn, not left out.
        self.assertGreater(sum(1 for p in pixels if max(p[2]) - min(p[2]) > 100), 8, "%s: the picture" % what)

    def test_the_pictures_lie_on_the_menu_colour(self):
        self.start_calculator()
        size = round(16 * self.scale())
        form = self.form_now()
        x, y = form["client_origin"]
        shot = self.desktop.screenshot("menu-bar")
        # The bar's picture: at its left end, in the bar's rows just above
        # the client area.
        bar_height = size + 4
        self.check_picture_area(shot, x, y - bar_height, size + 6, bar_height, CL_MENU, "the menu bar")

        self.desktop.xdotool("windowactivate", "--sync", self.window)
        self.desktop.key("alt+m")
        menu = self.desktop.wait_controls(lambda c: c.window("#32768"), 10, "the menu", "#32768")
        shot = self.desktop.screenshot("menu-open")
        left, top, right, bottom = menu["rect"]
        item = (bottom - top) // 3
        # The first item is highlighted: its colour right of its text.
        highlight = self.desktop.pixel(shot, right - 6, top + item // 2)
        self.assertNotEqual(highlight, CL_MENU)
        self.check_picture_area(shot, x, y - bar_height, size + 6, bar_height, highlight, "the highlighted menu bar")
        self.check_picture_area(shot, left + 3, top + 3, size + 6, item - 4, highlight, "the highlighted item")
        self.check_picture_area(shot, left + 3, top + item + 2, size + 6, bottom - top - item - 4, CL_MENU,
                                "the other items")
        self.desktop.key("Escape", "Escape")


class MenuPicturesAt150(MenuPictures):
    log_pixels = 144


if __name__ == "__main__":
    run_tests()
