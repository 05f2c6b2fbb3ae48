"""A window manager that minimises an open modal dialog (openbox draws the
button although the dialog asks for none): the minimise is refused, the
dialog is back on top with the focus, and Enter closes it; coming back to
the program by the tray icon or by activating the main window leaves the
dialog on top too. The calculator is never left blocked."""
import re
import sys
import unittest

from desktop import Accessibility, Desktop, wait_for
from e2e_tray import tray_icon

TITLE = "产品价格计算器"
PROGRAM = ARTIFACTS = None


class ModalDialogMinimised(unittest.TestCase):
    def open_about(self, desktop, a11y):
        desktop.click(*a11y.centre(a11y.find("menu item", "菜单(M)")))
        desktop.click(*a11y.centre(a11y.find("menu item", "关于(A)")))
        return int(desktop.find_window("关于"))

    @staticmethod
    def viewable(desktop, window):
        info = desktop.run(["xwininfo", "-id", str(window)], check_rc=False)
        state = desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"], check_rc=False)
        return "IsViewable" in info and "_NET_WM_STATE_HIDDEN" not in state

    @staticmethod
    def active(desktop):
        ids = re.findall(r"0x[0-9a-f]+", desktop.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        return int(ids[0], 16) if ids else None

    def close_with_enter(self, desktop, process, main, dialog):
        wait_for(lambda: self.active(desktop) == dialog, 5, "the dialog to have the focus")
        desktop.key("Return")
        wait_for(lambda: not self.viewable(desktop, dialog), 5, "Enter to close the dialog")
        wait_for(lambda: self.viewable(desktop, main), 5, "the calculator to be shown")
        desktop.xdotool("windowactivate", "--sync", main)
        desktop.key("alt+F4")
        self.assertEqual(process.wait(10), 0, "the calculator is not blocked any more")

    def minimise(self, desktop, dialog):
        # Returns once the window manager has minimised the dialog.
        desktop.xdotool("windowminimize", "--sync", dialog)

    def test_the_minimise_is_refused(self):
        with Desktop(ARTIFACTS + "/modal-refused") as desktop:
            process = desktop.spawn([PROGRAM])
            main = int(desktop.find_window(TITLE))
            dialog = self.open_about(desktop, Accessibility(process.pid))
            self.minimise(desktop, dialog)
            wait_for(lambda: self.viewable(desktop, dialog), 5, "the dialog to be shown again")
            desktop.screenshot("dialog-back")
            self.close_with_enter(desktop, process, main, dialog)

    def test_coming_back_by_the_tray_or_the_main_window_keeps_the_dialog_on_top(self):
        with Desktop(ARTIFACTS + "/modal-tray", tray=True) as desktop:
            process = desktop.spawn([PROGRAM])
            main = int(desktop.find_window(TITLE))
            x, y, w, h = wait_for(lambda: tray_icon(desktop), 10, "the icon in the tray")
            dialog = self.open_about(desktop, Accessibility(process.pid))
            self.minimise(desktop, dialog)
            desktop.click(x + w // 2, y + h // 2)
            wait_for(lambda: self.viewable(desktop, dialog) and self.active(desktop) == dialog, 5,
                     "the tray icon to leave the dialog on top")
            desktop.xdotool("windowactivate", main)
            wait_for(lambda: self.active(desktop) == dialog, 5, "activating the calculator to give the dialog the focus")
            self.close_with_enter(desktop, process, main, dialog)


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
