"""pricecalc-sheet.exe under Wine, as a user runs it: price lists in folders
and files with Chinese names, written by Python's csv module and xlsxwriter,
read back with csv and openpyxl; the decimal separator of the regional
setting; Ctrl+C in the middle of a long sheet.

    sheet_wine.py PRICECALC_SHEET_EXE WINE_PREFIX WORK_DIR
"""
import csv
import glob
import math
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import openpyxl
import xlsxwriter

EXE, PREFIX, WORK = (os.path.abspath(argument) for argument in sys.argv[1:4])
del sys.argv[1:4]

LETTERS = "ABCDEFGHIJKL"
WORKED_EXAMPLE = ["100", "17", "17", "10", "100", "10", "500", "8.27", "300", "8", "10", "3"]
PRICES = ["11.42891101", "12.08077834", "12.18803303"]
ADDED = ["FOB价格", "CFR价格", "CFI价格", "说明"]
INTERNATIONAL = r"HKCU\Control Panel\International"


def wine_env():
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               WINEARCH="win64")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def windows_path(path):
    # Wine's drive Z: is the Unix file system's root.
    return "Z:" + path


class Run:
    """A finished or running pricecalc-sheet.exe; its output in files, not
    pipes, which Wine's services would inherit and hold open."""

    def __init__(self, *arguments):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["wine", EXE] + list(arguments), env=wine_env(), stdout=self.out,
                                        stderr=self.err, stdin=subprocess.DEVNULL)

    def wait(self, timeout=120):
        self.status = self.process.wait(timeout)
        self.out.seek(0)
        self.err.seek(0)
        self.stdout = self.out.read().decode("utf-8")
        self.stderr = self.err.read().decode("utf-8")
        self.out.close()
        self.err.close()
        return self


def price(*arguments):
    return Run(*arguments).wait()


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.01)


def regional_separators(decimal, thousand):
    for name, value in (("sDecimal", decimal), ("sThousand", thousand)):
        subprocess.run(["wine", "reg", "add", INTERNATIONAL, "/v", name, "/t", "REG_SZ", "/d", value, "/f"],
                       env=wine_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=60)


class SheetUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isdir(os.path.join(PREFIX, "drive_c")):
            subprocess.run(["wine", "wineboot", "-i"], env=wine_env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True, timeout=120)
        regional_separators(".", ",")

    def setUp(self):
        self.folder = os.path.join(WORK, "价格表 " + self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def assertNothingElseIn(self, *names):
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(names))

    def test_csv_row_with_shipment_values_from_the_command_line(self):
        # H and I are the shipment's: from --set, not from a column.
        source = self.path("报价单.csv")
        with open(source, "w", encoding="utf-8-sig", newline="") as file:
            writer = csv.writer(file)
            columns = [i for i, letter in enumerate(LETTERS) if letter not in "HI"]
            writer.writerow(["品名"] + [LETTERS[i] for i in columns])
            writer.writerow(["不锈钢保温杯"] + [WORKED_EXAMPLE[i] for i in columns])
        output = self.path("报价单-价格.csv")
        run = price(windows_path(source), "--set", "H=8.27", "--set", "I=300", "-o", windows_path(output))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertIn("读取 1 行，计算成功 1 行，失败 0 行", run.stdout)
        with open(output, encoding="utf-8-sig", newline="") as file:
            rows = list(csv.reader(file))
        self.assertEqual(rows[0][-4:], ADDED)
        self.assertEqual(rows[1][0], "不锈钢保温杯")
        self.assertEqual(rows[1][-4:], PRICES + [""])
        self.assertNothingElseIn("报价单.csv", "报价单-价格.csv")

    def test_xlsx_rows_come_back_as_numbers_with_eight_decimals(self):
        # A column of the user's own numbers comes back as the same doubles,
        # near the top and the bottom of the range too. Python's writers
        # keep 16 digits, so these are doubles that 16 digits give exactly
        # (17-digit ones are spreadsheet_libs_wine's).
        generator = random.Random(24)
        own = [1.797693134862315e+308, 0.1, 5e-324, -2.225073858507201e-308]
        while len(own) < 64:
            value = struct.unpack("<d", struct.pack("<Q", generator.getrandbits(63)))[0]
            if math.isfinite(value):
                own.append(float("%.16g" % value))
        source = self.path("报价单.xlsx")
        workbook = xlsxwriter.Workbook(source)
        sheet = workbook.add_worksheet("出口报价")
        sheet.write_row(0, 0, list(LETTERS) + ["数值"])
        for row, value in enumerate(own, start=1):
            sheet.write_row(row, 0, [float(text) for text in WORKED_EXAMPLE] + [value])
        workbook.close()
        output = self.path("报价单-价格.xlsx")
        run = price(windows_path(source), "-o", windows_path(output))
        self.assertEqual(run.status, 0, run.stderr)
        rows = list(openpyxl.load_workbook(output).worksheets[0].iter_rows())
        self.assertEqual([cell.value for cell in rows[0][-4:]], ADDED)
        self.assertEqual(len(rows), len(own) + 1)
        for row, value in zip(rows[1:], own):
            self.assertEqual(row[12].value, value)
            prices = row[13:16]
            self.assertEqual([cell.value for cell in prices], [float(text) for text in PRICES])
            self.assertEqual([cell.number_format for cell in prices], ["0.00000000"] * 3)
        self.assertNothingElseIn("报价单.xlsx", "报价单-价格.xlsx")

    def test_decimal_separator_defaults_to_the_regional_setting(self):
        source = self.path("报价单.csv")
        with open(source, "w", encoding="utf-8", newline="") as file:
            writer = csv.writer(file, delimiter=";")
            writer.writerow(list(LETTERS))
            writer.writerow([text.replace(".", ",") for text in WORKED_EXAMPLE])
        output = self.path("报价单-价格.csv")
        regional_separators(",", ".")
        try:
            run = price(windows_path(source), "--delimiter", ";", "-o", windows_path(output))
        finally:
            regional_separators(".", ",")
        self.assertEqual(run.status, 0, run.stderr)
        with open(output, encoding="utf-8-sig", newline="") as file:
            rows = list(csv.reader(file, delimiter=";"))
        self.assertEqual(rows[1][-4:], [text.replace(".", ",") for text in PRICES] + [""])

    def test_ctrl_c_leaves_no_output_and_an_earlier_one_untouched(self):
        source = self.path("大报价单.csv")
        with open(source, "w", encoding="utf-8", newline="") as file:
            file.write(",".join(LETTERS) + "\r\n")
            row = ",".join(WORKED_EXAMPLE[1:]) + "\r\n"
            for number in range(600000):
                file.write("%d.%02d," % (number % 997 + 1, number % 100) + row)
        output = self.path("报价单-价格.csv")
        with open(output, "w", encoding="utf-8") as file:
            file.write("上次的报价\n")
        run = Run(windows_path(source), "-o", windows_path(output))
        # The temporary file beside the output: the job is under way.
        wait_for(lambda: glob.glob(self.path(".报价单-价格.csv.*")) or run.process.poll() is not None, 60,
                 "the job to start")
        run.process.send_signal(signal.SIGINT)
        run.wait()
        self.assertEqual(run.status, 2, run.stdout + run.stderr)
        self.assertIn("已取消", run.stderr)
        with open(output, encoding="utf-8") as file:
            self.assertEqual(file.read(), "上次的报价\n")
        self.assertNothingElseIn("大报价单.csv", "报价单-价格.csv")


if __name__ == "__main__":
    unittest.main(verbosity=2)
