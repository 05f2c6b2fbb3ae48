"""SIGTERM, SIGHUP and SIGINT end the real program as its Exit command does:
exit code 0, the windows gone and the icon out of the notification area,
whether only the window shows or a modal dialog is open."""
import signal

from desktop import ProgramTestCase, run_tests, wait_for

SIGNALS = {"sigterm": signal.SIGTERM, "sighup": signal.SIGHUP, "sigint": signal.SIGINT}


class EndingSignals(ProgramTestCase):
    tray = True

    def end_by(self, number, with_dialog):
        process, _, a11y = self.start_program()
        wait_for(lambda: self.desktop.tray_icon(), 10, "the icon in the tray")
        if with_dialog:
            self.desktop.click(*a11y.centre(a11y.find("menu item", "菜单(M)")))
            self.desktop.click(*a11y.centre(a11y.find("menu item", "关于(A)")))
            self.desktop.find_window("关于")
        process.send_signal(number)
        self.assertEqual(process.wait(10), 0)
        wait_for(lambda: self.desktop.tray_icon() is None, 5, "the icon to leave the tray")
        self.assertIsNone(self.desktop.shown_window("关于"))


def scenario(number, with_dialog):
    return lambda self: self.end_by(number, with_dialog)


for name, number in SIGNALS.items():
    setattr(EndingSignals, "test_%s_with_the_window_shown" % name, scenario(number, False))
    setattr(EndingSignals, "test_%s_with_the_about_dialog_open" % name, scenario(number, True))


if __name__ == "__main__":
    run_tests()
