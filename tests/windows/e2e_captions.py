"""Every caption of the calculator window and of both dialogs holds its text
in the face Wine draws, at 96, 120, 144 and 192 DPI: captions_test.exe lays
the windows out and measures each caption's text in its own font against
its control (a control's font can be measured only in its own process), on
a Wine desktop with the harness's fonts (宋体 taken for AR PL UMing) and with
宋体 taken for a face of other metrics (WenQuanYi Micro Hei)."""
import os
import subprocess
import tempfile

from wine_desktop import FONT_SUBSTITUTES_KEY, SONG_FACES, TestFailure, WineTestCase, run_tests
import wine_desktop


class Captions(WineTestCase):
    tray = False

    def run_captions_test(self):
        program = os.path.join(wine_desktop.BUILD_DIR, "bin", "captions_test.exe")
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(["wine", program, "--gtest_brief=1"], env=self.desktop.wine_env, stdout=out,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=120)
            out.seek(0)
            report = out.read().decode("utf-8", errors="replace")
        print(report[-3000:], flush=True)
        if result.returncode != 0:
            raise TestFailure("captions cut (exit code %d)" % result.returncode)

    def test_with_the_harness_song_face(self):
        self.run_captions_test()

    def test_with_a_song_face_of_other_metrics(self):
        for face in SONG_FACES:
            self.desktop.wine(["reg", "add", FONT_SUBSTITUTES_KEY.replace("HKEY_LOCAL_MACHINE", "HKLM"), "/v", face,
                               "/d", "WenQuanYi Micro Hei", "/f"])
        # Wine reads the substitutes when a session starts.
        subprocess.run(["wineserver", "-k"], env=self.desktop.wine_env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.desktop.wine_env, stderr=subprocess.DEVNULL)
        self.run_captions_test()


if __name__ == "__main__":
    run_tests()
