#!/usr/bin/env python3
"""pricecalc-sheet as a user runs it: sheets written by Python's csv module
in UTF-8 with a byte-order mark and in GB18030, priced through the program,
read back with the csv module; its exit codes, its refusals, the regional
decimal separator, and Ctrl+C in the middle of a large sheet."""
import csv
import io
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = sys.argv.pop(1)
HEADER = ["货号", "品名", "含税单价(A)", "每箱数量(D)", "箱数(E)", "利润率(F)", "国内运杂费和(G)", "国外运杂费和(I)",
          "保险费率(J)", "佣金率(L)"]
WORKED = ["X1", "杯子, 白", "100", "10", "100", "10", "500", "300", "8", "3"]
SHIPMENT = ["--set", "H=8.27", "--set", "B=17", "--set", "C=17", "--set", "K=10"]
PRICES = ["11.42891101", "12.08077834", "12.18803303"]


def write_csv(path, rows, encoding="utf-8-sig", delimiter=","):
    text = io.StringIO(newline="")
    csv.writer(text, delimiter=delimiter).writerows(rows)
    with open(path, "wb") as out:
        out.write(text.getvalue().encode(encoding))


def read_csv(path, encoding="utf-8-sig", delimiter=","):
    with open(path, encoding=encoding, newline="") as f:
        return list(csv.reader(f, delimiter=delimiter))


class SheetProgram(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="pricecalc-sheet-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_program(self, *arguments, env=None):
        return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=60,
                              env=env if env is not None else {**os.environ, "LC_ALL": "C"})

    def test_the_worked_example_in_utf8_and_gb18030(self):
        for encoding, option in (("utf-8-sig", []), ("gb18030", ["--encoding", "gb18030"])):
            with self.subTest(encoding=encoding):
                write_csv(self.path("报价.csv"), [HEADER, WORKED], encoding)
                done = self.run_program(self.path("报价.csv"), *SHIPMENT, *option, "-o", self.path("结果.csv"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("读取 1 行，计算成功 1 行，失败 0 行", done.stdout)
                rows = read_csv(self.path("结果.csv"), encoding)
                self.assertEqual(rows[0], HEADER + ["FOB价格", "CFR价格", "CFI价格", "说明"])
                self.assertEqual(rows[1], WORKED + PRICES + [""])

    def test_failed_rows_are_written_with_their_message_and_exit_1(self):
        write_csv(self.path("in.csv"), [HEADER, WORKED, ["X2", "碗", "100", "10", "0", "10", "500", "300", "8", "3"],
                                        ["X3", "盘", "100", "10", "100", "x", "500", "300", "8", "3"]])
        done = self.run_program(self.path("in.csv"), *SHIPMENT, "-o", self.path("out.csv"))
        self.assertEqual(done.returncode, 1, done.stderr)
        rows = read_csv(self.path("out.csv"))
        self.assertEqual(rows[2][-4:], ["", "", "", "Floating point division by zero."])
        self.assertEqual(rows[3][-4:], ["", "", "", "F4: 'x' is not a valid floating point value."])
        self.assertIn("失败 2 行", done.stdout)

    def test_the_decimal_separator_of_the_regional_setting_or_the_option(self):
        locale_path = os.environ.get("PRICECALC_TEST_LOCPATH")
        row = WORKED[:2] + ["100", "10", "100", "10", "500", "300", "8", "3"]
        write_csv(self.path("in.csv"), [HEADER + ["汇率"], row + ["8,27"]])
        shipment = ["--set", "K=10"]
        if locale_path:
            german = {**os.environ, "LOCPATH": locale_path, "LC_ALL": "de_DE.UTF-8"}
            done = self.run_program(self.path("in.csv"), *shipment, "-o", self.path("de.csv"), env=german)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(read_csv(self.path("de.csv"))[1][-4:-1], [p.replace(".", ",") for p in PRICES])
        done = self.run_program(self.path("in.csv"), *shipment, "--decimal-separator", ",", "-o", self.path("c.csv"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read_csv(self.path("c.csv"))[1][-4:-1], [p.replace(".", ",") for p in PRICES])

    def test_a_semicolon_delimiter(self):
        write_csv(self.path("in.csv"), [HEADER, WORKED], delimiter=";")
        done = self.run_program(self.path("in.csv"), *SHIPMENT, "--delimiter", ";", "-o", self.path("out.csv"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read_csv(self.path("out.csv"), delimiter=";")[1][-4:-1], PRICES)

    def test_refusals_write_nothing_and_exit_2(self):
        write_csv(self.path("in.csv"), [HEADER, WORKED])
        cases = [
            ("no output", [self.path("in.csv")], "缺少输出文件"),
            ("unknown option", [self.path("in.csv"), "--fast", "-o", self.path("out.csv")], "未知选项：--fast"),
            ("a --set without a letter", [self.path("in.csv"), "--set", "8.27", "-o", self.path("out.csv")], "--set"),
            ("an entry without column or value", [self.path("in.csv"), "-o", self.path("out.csv")],
             "“汇率(H)”：表中没有这一列"),
            ("a column and a value", [self.path("in.csv"), *SHIPMENT, "--set", "A=1", "-o", self.path("out.csv")],
             "“含税单价(A)”：表中已有这一列（C 列）"),
            ("a bad shipment-wide value", [self.path("in.csv"), "--set", "H=8,27", "-o", self.path("out.csv")],
             "--set H：'8,27' is not a valid floating point value."),
            ("an unknown extension", [self.path("in.csv"), *SHIPMENT, "-o", self.path("out.txt")], "不支持的文件类型"),
            ("a missing input", [self.path("none.csv"), *SHIPMENT, "-o", self.path("out.csv")], "无法打开文件"),
            ("--sheet on CSV", [self.path("in.csv"), *SHIPMENT, "--sheet", "x", "-o", self.path("out.csv")],
             "--sheet 只适用于 .xlsx 文件"),
        ]
        for name, arguments, said in cases:
            with self.subTest(name):
                done = self.run_program(*arguments)
                self.assertEqual(done.returncode, 2, done.stdout)
                self.assertIn(said, done.stderr)
                self.assertEqual(sorted(os.listdir(self.folder.name)), ["in.csv"])

    def test_help_and_version(self):
        done = self.run_program("--help")
        self.assertEqual(done.returncode, 0)
        self.assertIn("pricecalc-sheet [选项] INPUT -o OUTPUT", done.stdout)
        done = self.run_program("--version")
        self.assertEqual(done.returncode, 0)
        self.assertRegex(done.stdout, r"^pricecalc-sheet \d+\.\d+\n$")

    def test_ctrl_c_mid_way_leaves_no_output_and_the_earlier_one_untouched(self):
        line = "P{},杯子,100,10,100,10,500,300,8,3\r\n"
        with open(self.path("big.csv"), "w", encoding="utf-8", newline="") as out:
            out.write(",".join(HEADER) + "\r\n")
            out.write("".join(line.format(i) for i in range(600000)))
        for existing in (True, False):
            with self.subTest(existing=existing):
                if existing:
                    with open(self.path("out.csv"), "w") as out:
                        out.write("an earlier output")
                program = subprocess.Popen([PROGRAM, self.path("big.csv"), *SHIPMENT, "-o", self.path("out.csv")],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # Mid-way: the temporary output has taken its first rows.
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and program.poll() is None:
                    partial = [name for name in os.listdir(self.folder.name) if name.startswith(".out.csv.")]
                    if partial and os.path.getsize(self.path(partial[0])) > 0:
                        break
                    time.sleep(0.002)
                self.assertIsNone(program.poll(), "the run ended before it could be interrupted")
                program.send_signal(signal.SIGINT)
                stdout, stderr = program.communicate(timeout=30)
                self.assertEqual(program.returncode, 2, stdout)
                self.assertIn("已取消，没有写出任何文件。", stderr)
                names = sorted(os.listdir(self.folder.name))
                if existing:
                    self.assertEqual(names, ["big.csv", "out.csv"])
                    with open(self.path("out.csv")) as f:
                        self.assertEqual(f.read(), "an earlier output")
                    os.remove(self.path("out.csv"))
                else:
                    self.assertEqual(names, ["big.csv"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
