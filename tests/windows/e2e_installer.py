"""The setup program, silently under Wine: it installs for the user alone,
the Start-menu entry and the installed-programs entry are there with the
project's version, pricecalc-sheet.exe is beside the program without an entry
of its own, the installed program starts, and the uninstaller leaves nothing
behind."""
import glob
import os
import re
import subprocess
import time

from wine_desktop import SOURCE_DIR, TITLE, WineTestCase, run_tests, wait_for
import wine_desktop

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\pricecalc"


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as lists:
        return re.search(r"^project\(pricecalc VERSION ([0-9.]+)", lists.read(), re.M).group(1)


class Installer(WineTestCase):
    tray = False

    def setUp(self):
        super().setUp()
        found = glob.glob(os.path.join(wine_desktop.BUILD_DIR, "bin", "pricecalc-*-setup.exe"))
        self.assertTrue(found, "the setup program is built")
        self.setup_program = found[0]
        self.drive_c = os.path.join(self.desktop.prefix, "drive_c")
        self.started = time.monotonic()

    def user_path(self, *parts):
        matches = glob.glob(os.path.join(self.drive_c, "users", "*", *parts))
        return matches[0] if matches else None

    def step(self, what):
        print("%6.1f s: %s" % (time.monotonic() - self.started, what), flush=True)

    def wait_prefix_idle(self):
        # Every process of the prefix gone, the uninstaller's copy included.
        subprocess.run(["wineserver", "-w"], env=self.desktop.wine_env, timeout=120)

    def test_installs_per_user_starts_and_uninstalls_cleanly(self):
        installer = subprocess.run(["wine", self.setup_program, "/S"], env=self.desktop.wine_env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        self.assertEqual(installer.returncode, 0)
        self.step("installed")

        program = self.user_path("AppData", "Local", "Programs", "pricecalc", "pricecalc.exe")
        self.assertIsNotNone(program, "pricecalc.exe in the user's program folder")
        shortcut = self.user_path("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                  TITLE + ".lnk")
        self.assertIsNotNone(shortcut, "the Start-menu entry " + TITLE)
        with open(shortcut, "rb") as link:
            self.assertIn("pricecalc.exe".encode("utf-16-le"), link.read())

        # The price-list program beside it, with no Start-menu entry of its own.
        sheet_program = os.path.join(os.path.dirname(program), "pricecalc-sheet.exe")
        self.assertTrue(os.path.isfile(sheet_program), "pricecalc-sheet.exe beside pricecalc.exe")
        menu = os.path.dirname(shortcut)
        self.assertEqual([name for name in os.listdir(menu) if name.endswith(".lnk")], [TITLE + ".lnk"])
        version = self.desktop.wine([self.desktop.wine(["winepath", "-w", sheet_program]).strip(), "--version"])
        # It names the version as the About dialog does: major.minor.
        self.assertEqual(version.split(), ["pricecalc-sheet", ".".join(project_version().split(".")[:2])])

        entry = self.desktop.registry(UNINSTALL_KEY)
        self.assertIsNotNone(entry, "the installed-programs entry")
        self.assertEqual(entry["DisplayName"], TITLE)
        self.assertEqual(entry["DisplayVersion"], project_version())
        self.assertTrue(entry["DisplayIcon"].lower().endswith("pricecalc.exe,0"))
        self.assertIn("uninstall.exe", entry["UninstallString"])

        windows_path = self.desktop.wine(["winepath", "-w", program]).strip()
        started = self.desktop.start(windows_path)
        window = self.desktop.find_window(TITLE, 60)
        self.step("the installed program's window is up")
        self.assertIsNotNone(window)
        self.desktop.probe("close", "TForm1")
        self.assertEqual(started.wait(20), 0)
        self.wait_prefix_idle()
        self.step("the program ended")

        install_dir = os.path.dirname(program)
        uninstaller = self.desktop.wine(["winepath", "-w", os.path.join(install_dir, "uninstall.exe")]).strip()
        subprocess.run(["wine", uninstaller, "/S"], env=self.desktop.wine_env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        # The uninstaller runs on from a copy of itself, which deletes the
        # original and the folder last.
        wait_for(lambda: not os.path.exists(sheet_program), 60, "pricecalc-sheet.exe to go", interval=0.2)
        wait_for(lambda: not os.path.exists(install_dir), 60, "the program folder to go", interval=0.2)
        self.step("uninstalled")
        self.assertFalse(os.path.exists(shortcut), "the Start-menu entry is gone")
        self.assertIsNone(self.desktop.registry(UNINSTALL_KEY), "the installed-programs entry is gone")


if __name__ == "__main__":
    run_tests()
