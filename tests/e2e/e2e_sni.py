"""pricecalc on a StatusNotifier host: Debian's xfce4-panel, whose
notification area shows items over D-Bus and draws their menus itself. The
item carries the tray menu over dbusmenu; a left click on the icon restores
the minimised window, a right click shows 关于 and 退出, and 退出 ends the
program and takes the item off the bus."""
import sys
import unittest

from desktop import Desktop, wait_for
from hosts import StatusNotifierItems, XfcePanel

TITLE = "产品价格计算器"
PROGRAM = ARTIFACTS = None


class StatusNotifierHost(unittest.TestCase):
    def test_menu_restore_and_exit_through_the_panel(self):
        with Desktop(ARTIFACTS + "/sni") as desktop:
            panel = XfcePanel(desktop).start()
            process = desktop.spawn([PROGRAM])
            window = int(desktop.find_window(TITLE))
            item = wait_for(lambda: (StatusNotifierItems.registered() or [None])[0], 10, "the item on the bus")

            labels = wait_for(lambda: StatusNotifierItems.menu_labels(item), 10, "the exported menu")
            self.assertEqual([label for label, _ in labels], ["关于(_A)", "退出(_X)"])
            self.assertTrue(all(icon_bytes > 0 for _, icon_bytes in labels), "each item carries its picture")
            self.assertEqual(StatusNotifierItems.property(item, "ToolTip")[2], TITLE)
            sizes = StatusNotifierItems.icon_sizes(item)
            self.assertIn((16, 16), sizes)
            self.assertIn((32, 32), sizes, "a host drawing the icon larger gets the image drawn at that size")

            icon = wait_for(panel.icon_centre, 10, "the icon in the panel")
            desktop.screenshot("panel-with-item")
            desktop.xdotool("windowminimize", "--sync", window)
            wait_for(lambda: window not in desktop.client_list(), 5, "minimising to leave the client list")

            desktop.click(*icon, button=1)
            wait_for(lambda: window in desktop.client_list(), 5, "a left click on the item to bring the window back")

            # The panel draws the menu and holds the keyboard while it is
            # open: the second item down is 退出. Were no menu open, the keys
            # would go to the calculator and nothing would end.
            before = desktop.screenshot("before-menu")
            desktop.click(*icon, button=3)
            above = (icon[0] + 40, icon[1] - 50)
            wait_for(lambda: desktop.pixel(desktop.screenshot("panel-menu"), *above) != desktop.pixel(before, *above),
                     5, "the panel's menu to open above the icon")
            desktop.key("Down", "Down", "Return")
            self.assertEqual(process.wait(10), 0, "退出 from the panel's menu ends pricecalc with exit code 0")
            wait_for(lambda: item not in StatusNotifierItems.registered(), 5, "the item to leave the watcher")


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
