"""Where the real program puts its dialogs and how it draws its type, on a
real X server with a real window manager: the Formula and About dialogs are
centred by their whole frame, as the window manager reports it, on their
first showing, and keep their place afterwards; on two screen sizes."""
import os
import re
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


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
