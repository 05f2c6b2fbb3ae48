"""pricecalc-sheet.exe in a console window under Wine, as from a command
prompt: the Chinese summary and messages as the console shows them, the
progress line while a long sheet is priced and nothing of it left after."""
import os
import re

from wine_desktop import WineTestCase, run_tests
import wine_desktop

ROW = "17,17,10,100,10,500,8.27,300,8,10,3"
PROGRESS = re.compile(r"^已读取 \d+ 行（\d+%），每秒 \d+ 行$")


class SheetConsole(WineTestCase):
    tray = False

    def capture(self, *arguments):
        """The console's lines seen while the program ran, its screen at the
        end and the exit code."""
        helper = os.path.join(wine_desktop.BUILD_DIR, "bin", "console_capture.exe")
        program = os.path.join(wine_desktop.BUILD_DIR, "bin", "pricecalc-sheet.exe")
        report = self.desktop.wine([helper, program] + list(arguments), timeout=300)
        seen = [line[len("seen: "):] for line in report.splitlines() if line.startswith("seen: ")]
        screen = [line[len("screen: "):] for line in report.splitlines() if line.startswith("screen: ")]
        status = int(re.search(r"^exit: (\d+)$", report, re.M).group(1))
        with open(os.path.join(self.desktop.artifacts, "console.txt"), "a", encoding="utf-8") as log:
            log.write(report)
        return seen, [line for line in screen if line], status

    def sheet(self, name, rows):
        path = os.path.join(self.desktop.artifacts, name)
        with open(path, "w", encoding="utf-8", newline="") as file:
            file.write("A,B,C,D,E,F,G,H,I,J,K,L\r\n")
            for row in rows:
                file.write(row + "\r\n")
        return "Z:" + path

    def test_summary_and_messages_in_chinese(self):
        source = self.sheet("报价单.csv", ["100," + ROW, "100,," + ROW.split(",", 1)[1]])
        seen, screen, status = self.capture(source, "-o", source.replace("报价单", "报价单-价格"))
        self.assertEqual(status, 1)
        self.assertEqual(screen, ["读取 2 行，计算成功 1 行，失败 1 行，用时 %s 秒" % screen[0].split()[-2],
                                  "  1 行：各项的值均不能为空，请重新输入！"])

    def test_progress_shown_while_pricing_and_erased_after(self):
        rows = ("%d.%02d,%s" % (number % 997 + 1, number % 100, ROW) for number in range(1000000))
        source = self.sheet("大报价单.csv", rows)
        seen, screen, status = self.capture(source, "-o", source.replace("大报价单", "大报价单-价格"))
        self.assertEqual(status, 0)
        self.assertTrue(any(PROGRESS.match(line) for line in seen), seen[-5:])
        self.assertEqual(len(screen), 1, screen)
        self.assertRegex(screen[0], r"^读取 1000000 行，计算成功 1000000 行，失败 0 行，用时 [\d.]+ 秒$")


if __name__ == "__main__":
    run_tests()
