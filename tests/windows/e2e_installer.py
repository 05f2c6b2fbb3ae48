"""The setup program, silently under Wine: it installs for the user alone,
the Start-menu entry and the installed-programs entry are there with the
project's version, pricecalc-sheet.exe is beside the program without an entry
of its own, the installed program starts, and the uninstaller leaves nothing
behind. Over a running copy the setup and the uninstaller change nothing and
say so with their exit code, and an upgrade goes to the installed copy's
folder."""
import glob
import json
import os
import re
import shutil
import subprocess
import time

from wine_desktop import SOURCE_DIR, TITLE, WineTestCase, run_tests, wait_for
import wine_desktop

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\pricecalc"


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as lists:
        return re.search(r"^project\(pricecalc VERSION ([0-9.]+)", lists.read(), re.M).group(1)


def publisher():
    """The maintainer that the top-level project names, without the address."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as lists:
        maintainer = re.search(r'^set\(PRICECALC_MAINTAINER "([^"]*)"', lists.read(), re.M).group(1)
    return re.sub(r"\s*<[^>]*>\s*$", "", maintainer)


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
        self.assertEqual(entry["Publisher"], publisher())

        version = json.loads(self.desktop.probe("version", self.windows_path(program)))
        self.assertEqual(version["CompanyName"], publisher())
        self.assertEqual(version["LegalCopyright"], "© " + publisher())
        # The setup program and the uninstaller show the program's icon.
        icon = json.loads(self.desktop.probe("icon", self.windows_path(program)))
        self.assertIsNotNone(icon)
        for other in (self.setup_program, os.path.join(os.path.dirname(program), "uninstall.exe")):
            self.assertEqual(json.loads(self.desktop.probe("icon", self.windows_path(other))), icon, other)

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

    def test_the_setup_pages_name_the_product_and_the_last_one_starts_the_program(self):
        self.desktop.start(self.setup_program)
        page = lambda c: next((w for w in c.of_class("#32770", True) if TITLE in w["title"]), None)
        setup = self.desktop.wait_controls(page, 60, "the setup window")
        texts = [child["text"] for child in setup["children"]]
        self.assertFalse([text for text in texts if "Nullsoft" in text], texts)
        self.assertIn("%s %s" % (TITLE, project_version()), texts, "the branding text")
        self.desktop.screenshot("setup-folder-page")
        self.desktop.key("Return")
        finish = self.desktop.wait_controls(
            lambda c: (lambda w: w if w and any(ch["class"] == "Button" and TITLE in ch["text"]
                                               for ch in w["children"]) else None)(page(c)), 60, "the finish page")
        run = next(ch for ch in finish["children"] if ch["class"] == "Button" and TITLE in ch["text"])
        self.assertTrue(run["visible"], run)
        self.desktop.screenshot("setup-finish-page")
        self.desktop.key("Return")
        form = self.desktop.wait_controls(lambda c: c.window("TForm1"), 60, "the program started from the finish page")
        self.assertEqual(form["title"], TITLE)
        self.desktop.probe("close", "TForm1")

    def run_silently(self, program, *args):
        return subprocess.run(["wine", program, "/S"] + list(args), env=self.desktop.wine_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120).returncode

    def windows_path(self, path):
        return self.desktop.wine(["winepath", "-w", path]).strip()

    def test_a_running_copy_is_neither_replaced_nor_removed_and_an_upgrade_goes_to_its_folder(self):
        self.assertEqual(self.run_silently(self.setup_program), 0)
        program = self.user_path("AppData", "Local", "Programs", "pricecalc", "pricecalc.exe")
        install_dir = os.path.dirname(program)
        uninstaller = os.path.join(install_dir, "uninstall.exe")
        shortcut = self.user_path("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                  TITLE + ".lnk")
        entry = self.desktop.registry(UNINSTALL_KEY)
        # A marker after the image: still there only if the file was not replaced.
        marker = b"installed copy marker"
        with open(program, "ab") as out:
            out.write(marker)
        running = self.desktop.start(self.windows_path(program))
        self.desktop.find_window(TITLE, 60)
        self.step("the installed copy runs")

        self.assertNotEqual(self.run_silently(self.setup_program), 0, "the setup over a running copy")
        with open(program, "rb") as installed:
            self.assertTrue(installed.read().endswith(marker), "the running copy's file is untouched")
        self.step("the setup refused")

        # In place (_?=), so that the exit code is the uninstaller's own, and
        # as the installed-programs list starts it.
        self.assertNotEqual(self.run_silently(self.windows_path(uninstaller), "_?=" + self.windows_path(install_dir)),
                            0, "the uninstall of a running copy")
        self.run_silently(self.windows_path(uninstaller))
        self.wait_uninstaller_ended()
        for path in (program, uninstaller, shortcut):
            self.assertTrue(os.path.exists(path), path + " is still there")
        self.assertEqual(self.desktop.registry(UNINSTALL_KEY), entry, "the uninstall entry is unchanged")
        self.step("the uninstaller refused")

        self.desktop.probe("close", "TForm1")
        self.assertEqual(running.wait(20), 0)
        self.wait_prefix_idle()
        elsewhere = os.path.join(self.drive_c, "elsewhere")
        self.assertEqual(self.run_silently(self.setup_program, "/D=" + self.windows_path(elsewhere)), 0)
        self.assertFalse(os.path.exists(elsewhere), "nothing in the folder /D= named")
        with open(program, "rb") as installed:
            self.assertFalse(installed.read().endswith(marker), "the installed copy is replaced")
        self.assertEqual(self.desktop.registry(UNINSTALL_KEY)["InstallLocation"], entry["InstallLocation"])
        self.step("the upgrade went to the installed folder")

    def test_a_file_that_cannot_be_written_fails_the_setup(self):
        # A program in use that holds no mutex (an older pricecalc, say):
        # the start-up benchmark's floor in the installed program's place.
        self.assertEqual(self.run_silently(self.setup_program), 0)
        program = self.user_path("AppData", "Local", "Programs", "pricecalc", "pricecalc.exe")
        shutil.copyfile(os.path.join(wine_desktop.BUILD_DIR, "bin", "startup_floor.exe"), program)
        with open(program, "rb") as installed:
            in_use = installed.read()
        running = self.desktop.start(self.windows_path(program))
        self.desktop.find_window(TITLE, 60)
        self.assertNotEqual(self.run_silently(self.setup_program), 0, "the setup that could not write the program")
        with open(program, "rb") as installed:
            self.assertEqual(installed.read(), in_use, "the program in use is untouched")
        self.desktop.probe("close", "StartupFloor")
        running.wait(20)

    def uninstaller_processes(self):
        """The uninstallers running in this test's prefix (the one started and
        the copy it runs on from), read from /proc."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as env:
                    if ("WINEPREFIX=" + self.desktop.prefix).encode() not in env.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    command = cmdline.read().decode(errors="replace").lower()
            except OSError:
                continue
            if re.search(r"uninstall\.exe|\\(un_|au_)\w*\.exe", command):
                found.append(pid)
        return found

    def wait_uninstaller_ended(self):
        wait_for(lambda: not self.uninstaller_processes(), 60, "the uninstaller to end", interval=0.2)


if __name__ == "__main__":
    run_tests()
