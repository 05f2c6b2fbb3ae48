"""pricecalc scaled up (QT_SCALE_FACTOR 1.5 and 2) on a tray: the XEmbed
icon fills its slot in the tray without being clipped, and is drawn from the
image made at twice the size; the window and a dialog are shown whole. The
screenshots at 2x are the README's."""
import subprocess
import sys
import unittest

from desktop import Accessibility, Desktop, wait_for
from e2e_tray import tray_icon
from hosts import spawn_in

TITLE = "产品价格计算器"
PROGRAM = ARTIFACTS = None


def crop(desktop, shot, geometry, name):
    x, y, w, h = geometry
    path = "%s/%s.png" % (desktop.artifacts, name)
    subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path], check=True)
    return path


def distinct_colours(path):
    out = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True, text=True).stdout
    return int(out.strip() or 0)


class ScaledUp(unittest.TestCase):
    def test_tray_icon_fits_its_slot(self):
        for scale in ("1", "1.5", "2"):
            with self.subTest(scale=scale), Desktop(ARTIFACTS + "/scale-" + scale, tray=True) as desktop:
                process = spawn_in(desktop, [PROGRAM], dict(desktop.env, QT_SCALE_FACTOR=scale))
                desktop.find_window(TITLE)
                x, y, w, h = wait_for(lambda: tray_icon(desktop), 10, "the icon in the tray")
                # trayer's slots are 22 device pixels high: a window wider or
                # higher than that is cut off.
                self.assertLessEqual(h, 22)
                self.assertLessEqual(w, 22)
                self.assertGreaterEqual(min(w, h), 20, "the icon fills its slot")
                icon = crop(desktop, desktop.screenshot("tray"), (x, y, w, h), "tray-icon")
                self.assertGreater(distinct_colours(icon), 3, "the icon is drawn")
                process.terminate()
                process.wait(10)

    def test_window_and_dialog_at_twice_the_size(self):
        with Desktop(ARTIFACTS + "/scale-2-window", tray=True, screen=(1600, 1280)) as desktop:
            process = spawn_in(desktop, [PROGRAM], dict(desktop.env, QT_SCALE_FACTOR="2"))
            window = desktop.find_window(TITLE)
            icon = wait_for(lambda: tray_icon(desktop), 10, "the icon in the tray")
            x, y, w, h = desktop.window_geometry(window)
            self.assertEqual(w, 2 * 275)
            ix, iy, iw, ih = icon
            crop(desktop, desktop.screenshot("tray"), (ix - 40, iy - 2, iw + 42, ih + 4), "tray-2x")
            shot = desktop.screenshot("window")
            crop(desktop, shot, (x, y - 20, w, h + 20), "calculator-2x")

            Accessibility(process.pid).find("push button", "OK")  # the window takes keys
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+m", "a")
            dialog = desktop.find_window("关于")
            dx, dy, dw, dh = desktop.window_geometry(dialog)
            self.assertEqual((dw, dh), (2 * 269, 2 * 223))
            shot = desktop.screenshot("dialog")
            crop(desktop, shot, (dx, dy - 20, dw, dh + 20), "about-2x")
            # The banner comes from the picture made at 2x: far more colours
            # than the 1x picture enlarged would have in the same place.
            banner = crop(desktop, shot, (dx + 2, dy + 2, 2 * 267, 2 * 63), "banner-2x")
            self.assertGreater(distinct_colours(banner), 600)
            desktop.key("Return")
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
