"""Where the real program puts its dialogs and what it lets be typed, on a
real X server with a real window manager: the Formula and About dialogs are
centred by their whole frame, as the window manager reports it, on their
first showing, and keep their place afterwards, on two screen sizes; under a
comma locale the fraction of an entry can be typed, with the comma key and
with the keypad's decimal key."""
import os
import re
import subprocess
import sys
import unittest

from desktop import Accessibility, Desktop, TestFailure, wait_for

TITLE = "产品价格计算器"
PROGRAM = ARTIFACTS = None


def frame_extents(desktop, window):
    """left, right, top, bottom of the frame the window manager put around window."""
    out = desktop.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"])
    numbers = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
    return tuple(int(n) for n in numbers) if len(numbers) == 4 else None


def frame_rectangle(desktop, window):
    x, y, width, height = desktop.window_geometry(window)
    left, right, top, bottom = wait_for(lambda: frame_extents(desktop, window), 5, "_NET_FRAME_EXTENTS")
    return x - left, y - top, width + left + right, height + top + bottom


class DialogCentring(unittest.TestCase):
    def check_screen(self, screen):
        artifacts = os.path.join(ARTIFACTS, "%dx%d" % screen)
        with Desktop(artifacts, screen=screen) as desktop:
            process = desktop.spawn([PROGRAM])
            window = desktop.find_window(TITLE)
            a11y = Accessibility(process.pid)
            desktop.screenshot("calculator")
            placed = {}
            for item, caption in (("公式(F)", "公式"), ("关于(A)", "关于")):
                def open_dialog():
                    desktop.click(*a11y.centre(a11y.find("menu item", "菜单(M)")))
                    desktop.click(*a11y.centre(a11y.find("menu item", item)))
                    dialog = desktop.find_window(caption)
                    # Mapped and framed: the window manager has said where.
                    wait_for(lambda: frame_extents(desktop, dialog), 5, "the frame of " + caption)
                    return dialog

                def close_dialog():
                    desktop.key("Return")
                    wait_for(lambda: not desktop.run(["xdotool", "search", "--onlyvisible", "--name",
                                                      "^%s$" % caption], check_rc=False), 5,
                             "the %s dialog to close" % caption)

                dialog = open_dialog()
                first = wait_for(lambda: self.settled(desktop, dialog), 5, "the dialog's place")
                desktop.screenshot("dialog-%s-first" % caption)
                print("%dx%d %s: first frame %s" % (screen + (caption, first)), flush=True)
                # Moved by the user, then shown again: where it was left.
                target = (first[0] - 60, first[1] - 40)
                desktop.xdotool("windowmove", "--sync", dialog, *target)
                moved = wait_for(lambda: self.settled(desktop, dialog, moved_from=first), 5, "the move")
                close_dialog()
                dialog = open_dialog()
                again = wait_for(lambda: self.settled(desktop, dialog), 5, "the dialog's place")
                close_dialog()
                placed[caption] = first, moved, again
                print("%dx%d %s: first frame %s, moved to %s, shown again at %s"
                      % (screen + (caption, first, moved[:2], again[:2])), flush=True)

            for caption, (first, moved, again) in placed.items():
                fx, fy, fw, fh = first
                self.assertEqual((fx, fy), ((screen[0] - fw) // 2, (screen[1] - fh) // 2),
                                 "the %s frame %dx%d is centred on %dx%d" % ((caption, fw, fh) + screen))
                self.assertEqual(again[:2], moved[:2], "the %s dialog keeps its place" % caption)
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)

    @staticmethod
    def settled(desktop, dialog, moved_from=None):
        """The frame rectangle once two readings agree (and it has left moved_from)."""
        first = frame_rectangle(desktop, dialog)
        second = frame_rectangle(desktop, dialog)
        if first != second or (moved_from is not None and first[:2] == moved_from[:2]):
            return None
        return first

    def test_1024x768(self):
        self.check_screen((1024, 768))

    def test_800x600(self):
        self.check_screen((800, 600))


WORKED_EXAMPLE = [("含税单价(A)", "100"), ("每箱数量(D)", "10"), ("箱数(E)", "100"), ("利润率(F)", "10"),
                  ("国内运杂费和(G)", "500"), ("国外运杂费和(I)", "300"), ("保险费率(J)", "8"), ("佣金率(L)", "3")]


@unittest.skipUnless(os.environ.get("PRICECALC_TEST_LOCPATH"), "no generated de_DE locale")
class CommaLocale(unittest.TestCase):
    def test_fraction_typed_with_the_comma_and_the_keypad(self):
        with Desktop(os.path.join(ARTIFACTS, "de_DE")) as desktop:
            env = dict(desktop.env, LC_ALL="de_DE.UTF-8", LOCPATH=os.environ["PRICECALC_TEST_LOCPATH"])
            process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            desktop.processes.append(process)
            desktop.find_window(TITLE)
            a11y = Accessibility(process.pid)
            entry = lambda name: a11y.find("text", name)
            text_of = lambda name: a11y.text(entry(name))
            for name, value in WORKED_EXAMPLE:
                desktop.click(*a11y.centre(entry(name)))
                desktop.type(value)
            desktop.click(*a11y.centre(entry("汇率(H)")))
            desktop.type("8,2")
            wait_for(lambda: text_of("汇率(H)") == "8,2", 5, "the comma typed")
            desktop.key("KP_Decimal", "BackSpace", "7")
            wait_for(lambda: text_of("汇率(H)") == "8,27", 5, "the keypad's separator replaced by 7")
            desktop.key("KP_Decimal")
            wait_for(lambda: text_of("汇率(H)") == "8,27,", 5, "the keypad's decimal key typing the comma")
            desktop.key("BackSpace")
            wait_for(lambda: text_of("汇率(H)") == "8,27", 5, "H back to 8,27")
            desktop.click(*a11y.centre(a11y.find("push button", "OK")))
            results = wait_for(lambda: [text_of(n) for n in ("FOB价格：", "CFR价格：", "CFI 价格：")]
                               if text_of("CFI 价格：") else None, 5, "the results")
            desktop.screenshot("comma-locale")
            self.assertEqual(results, ["11,42891101", "12,08077834", "12,18803303"])


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
