"""pricecalc inside a Wayland session (weston's headless compositor): with
an X display at hand it runs on X through Xwayland's place, and natively
without one, where it computes the worked example, exports its tray menu to
the StatusNotifier host (an xfce4-panel on a separate X server, on the same
session bus) and comes back on a tray activation."""
import sys
import unittest

import pyatspi

from desktop import Accessibility, Desktop, wait_for
from hosts import StatusNotifierItems, Weston, XfcePanel, spawn_in

TITLE = "产品价格计算器"
WORKED_EXAMPLE = [("含税单价(A)", "100"), ("每箱数量(D)", "10"), ("箱数(E)", "100"), ("利润率(F)", "10"),
                  ("国内运杂费和(G)", "500"), ("汇率(H)", "8.27"), ("国外运杂费和(I)", "300"),
                  ("保险费率(J)", "8"), ("佣金率(L)", "3")]
PROGRAM = ARTIFACTS = None


def session_env(desktop, weston, with_x):
    env = dict(desktop.env, XDG_SESSION_TYPE="wayland", **weston.env)
    env.pop("QT_QPA_PLATFORM", None)
    if not with_x:
        env.pop("DISPLAY", None)
    return env


class WaylandSession(unittest.TestCase):
    def test_with_an_x_display_it_runs_on_x(self):
        with Desktop(ARTIFACTS + "/wayland-with-x") as desktop:
            weston = Weston(desktop).start()
            process = spawn_in(desktop, [PROGRAM], session_env(desktop, weston, with_x=True))
            window = desktop.find_window(TITLE)  # an X window, found on the X display
            self.assertIn(int(window), desktop.client_list())
            desktop.xdotool("windowactivate", "--sync", window)
            desktop.key("alt+F4")
            self.assertEqual(process.wait(10), 0)

    def test_native_wayland_computes_exports_its_menu_and_comes_back(self):
        with Desktop(ARTIFACTS + "/wayland-native") as desktop:
            weston = Weston(desktop).start()
            panel = XfcePanel(desktop).start()
            process = spawn_in(desktop, [PROGRAM], session_env(desktop, weston, with_x=False))
            a11y = Accessibility(process.pid)
            frame = a11y.find("frame", TITLE, timeout=15)

            for name, value in WORKED_EXAMPLE:
                a11y.find("text", name).queryEditableText().setTextContents(value)
            a11y.find("push button", "OK").queryAction().doAction(0)
            results = wait_for(lambda: [a11y.text(a11y.find("text", n)) for n in ("FOB价格：", "CFR价格：", "CFI 价格：")]
                               if a11y.text(a11y.find("text", "CFI 价格：")) else None, 5, "the results")
            self.assertEqual(results, ["11.42891101", "12.08077834", "12.18803303"])

            item = wait_for(lambda: (StatusNotifierItems.registered() or [None])[0], 10, "the item on the bus")
            labels = wait_for(lambda: StatusNotifierItems.menu_labels(item), 10, "the exported menu")
            self.assertEqual([label for label, _ in labels], ["关于(_A)", "退出(_X)"])

            # The compositor may have minimised the window without a word to
            # the program: the panel's activation shows it afresh.
            icon = wait_for(panel.icon_centre, 10, "the icon in the panel")
            desktop.click(*icon, button=1)
            frame = a11y.find("frame", TITLE, timeout=10)
            self.assertTrue(frame.getState().contains(pyatspi.STATE_SHOWING))
            self.assertEqual(a11y.text(a11y.find("text", "汇率(H)")), "8.27", "the entries survive the activation")
            StatusNotifierItems.click_menu_item(item, "退出(_X)")
            self.assertEqual(process.wait(10), 0, "退出 from the exported menu ends pricecalc")


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
