#!/usr/bin/env python3
"""The Windows layout generator: what it writes from the real layout data,
and that it refuses what it does not know instead of dropping it."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "generate_layout.py")
RESOURCES = os.environ.get("PRICECALC_RESOURCES", os.path.join(HERE, "..", "..", "resources"))
CONVERT = os.environ.get("PRICECALC_CONVERT", "convert")


def run(resources, out_dir, convert=CONVERT):
    return subprocess.run([sys.executable, GENERATOR, resources, out_dir, "--convert", convert],
                          capture_output=True, text=True)


class Generated(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp()
        result = run(RESOURCES, cls.out)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        with open(os.path.join(cls.out, "Layouts.generated.cpp"), encoding="utf-8") as cpp:
            cls.cpp = cpp.read()
        with open(os.path.join(cls.out, "Resources.generated.rc"), encoding="utf-8") as rc:
            cls.rc = rc.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def control(self, window, name):
        block = self.cpp.split(f"k{window}Controls[] = {{")[1].split("};")[0]
        for line in block.splitlines():
            if f'"{name}"' in line:
                return line
        self.fail(f"{name} not in {window}")

    def test_control_ids_are_the_contract(self):
        for window, name, control_id in [("Form1", "Edit4", 104), ("Form1", "Edit15", 115), ("Form1", "Label21", 221),
                                         ("Form1", "Button17", 317), ("Form1", "Button18", 318),
                                         ("Form1", "Panel1", 401), ("Formulafrm", "BitBtn1", 1),
                                         ("aboutfrm", "BitBtn1", 1)]:
            with self.subTest(name=name):
                self.assertRegex(self.control(window, name), rf'"{name}", {control_id}, ')
        for name, command in [("N1", 501), ("H1", 502), ("X1", 503), ("N3", 504), ("N4", 505)]:
            with self.subTest(name=name):
                self.assertRegex(self.cpp, rf'"{name}", {command}, ')
        # The dialogs' other controls are 1000 and up.
        for line in self.cpp.split("kFormulafrmControls[] = {")[1].split("};")[0].splitlines():
            if line.strip() and '"BitBtn1"' not in line:
                self.assertGreaterEqual(int(re.search(r'", (\d+), ', line).group(1)), 1000)

    def test_client_area_leaves_out_the_menu_bar(self):
        self.assertIn('kForm1 = {L"TForm1", ', self.cpp)
        self.assertRegex(self.cpp, r"kForm1 = \{[^}]*\{370, 202, 275, 346\}")
        self.assertRegex(self.cpp, r"kFormulafrm = \{[^}]*\{-1, -1, 269, 223\}")

    def test_tab_order_is_the_layouts(self):
        names = re.findall(r'Kind::(?:Edit|Button)\w*, "(\w+)"', self.cpp.split("kForm1Controls[] = {")[1].split("};")[0])
        self.assertEqual(names, ["Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit8", "Edit7",
                                 "Edit6", "Edit5", "Edit4", "Button17", "Button18", "Edit15", "Edit1", "Edit2",
                                 "Edit3"])

    def test_each_buddy_label_comes_just_before_its_entry(self):
        lines = self.cpp.split("kForm1Controls[] = {")[1].split("};")[0].splitlines()
        names = [re.search(r'"(\w+)"', line).group(1) for line in lines if '"' in line]
        self.assertEqual(names[names.index("Edit4") - 1], "Label4")
        self.assertEqual(names[names.index("Edit1") - 1], "Label1")

    def test_colours_fonts_and_limits_come_from_the_data(self):
        self.assertIn("0xd4d0c8, true, 0,", self.control("Form1", "Edit1"))     # clScrollBar, read-only
        self.assertIn("0xffffff, false, 32767,", self.control("Form1", "Edit4"))  # clMenu, maxLength
        self.assertRegex(self.cpp, r'kFormulafrm = \{[^;]*0xece9d8')               # clBtnFace
        self.assertIn(r'{L"\u5B8B\u4F53", -12, false}', self.cpp)
        self.assertIn("0xaca899", self.control("Formulafrm", "Bevel1"))

    def test_the_picture_label_names_its_picture_resource(self):
        self.assertIn('"Image1", 1001, 1, {1, 1, 267, 63}, 0, -1, -1, false, 0, 1500,', self.control("aboutfrm", "Image1"))
        self.assertRegex(self.rc, r'(?m)^1500 RCDATA ".*/banner\.jpg"$')
        self.assertRegex(self.rc, r'(?m)^1501 RCDATA ".*/banner@2x\.jpg"$')

    def test_strings_and_icons_of_the_resource_script(self):
        self.assertIn(r'L"\x4EA7\x54C1\x4EF7\x683C\x8BA1\x7B97\x5668"', self.rc)
        # A hex digit right after an escape is escaped too, or it would join it.
        self.assertIn(r'L"1\x3001\x0046OB', self.rc)
        icon = re.search(r'^1104 ICON "(.+)"$', self.rc, re.M).group(1)
        with open(icon, "rb") as data:
            header = data.read(6 + 16 * 8)
        count = struct.unpack("<HHH", header[:6])[2]
        sizes = sorted(header[6 + 16 * i] for i in range(count))
        self.assertEqual(sizes, [16, 20, 24, 32])


class Refusals(unittest.TestCase):
    """Each case changes one thing in a copy of the layout data."""

    CASES = [
        ("an unknown widget class", "Unit1.ui", '<widget class="QLabel" name="Label1">',
         '<widget class="QCheckBox" name="Label1">', "unknown widget class"),
        ("an unknown property", "Unit1.ui", '<property name="readOnly">',
         '<property name="echoMode"><enum>QLineEdit::Password</enum></property><property name="readOnly">',
         "unknown property 'echoMode'"),
        ("an unknown font", "Unit1.ui", "宋体 12px", "宋体 13px", "unknown layout font"),
        ("an unknown colour", "Unit1.ui", "<string>clMenu</string>", "<string>clHighlight</string>",
         "unknown system colour"),
        ("an entry out of the tab order", "Unit1.ui", "<tabstop>Edit7</tabstop>", "", "no place in the tab order"),
        ("an accessible name unlike the label", "Unit1.ui", "<string>汇率(H)</string></property>\n   </widget>",
         "<string>Rate</string></property>\n   </widget>", "accessible name differs"),
        ("a name without a control ID", "Unit1.ui", 'name="Label21"', 'name="Percent21"', "no control ID"),
        ("an image beyond the image list", "Unit1.ui", "<number>3</number>", "<number>7</number>",
         "not in ImageList1"),
        ("a style sheet that draws more than a line", "InfoDialog.ui", "border: none;", "border: 2px;",
         "only draw a line"),
        ("a dialog without its default button", "InfoDialog.ui", '<property name="default"><bool>true</bool>',
         '<property name="default"><bool>false</bool>', "one glyph button"),
    ]

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.resources = os.path.join(self.work, "resources")
        shutil.copytree(RESOURCES, self.resources)

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_each_unknown_is_refused(self):
        for what, file, old, new, message in self.CASES:
            with self.subTest(what):
                path = os.path.join(self.resources, file)
                with open(path, encoding="utf-8") as source:
                    original = source.read()
                self.assertIn(old, original)
                with open(path, "w", encoding="utf-8") as changed:
                    changed.write(original.replace(old, new, 1))
                try:
                    result = run(self.resources, os.path.join(self.work, "out"), convert="true")
                finally:
                    with open(path, "w", encoding="utf-8") as restored:
                        restored.write(original)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.work, "out", "Layouts.generated.cpp")))

    def test_a_picture_without_its_twice_sized_one_is_refused(self):
        os.remove(os.path.join(self.resources, "images", "red-figure@2x.png"))
        result = run(self.resources, os.path.join(self.work, "out"), convert="true")
        self.assertEqual(result.returncode, 1)
        self.assertIn("ImageList1.txt:4: images/red-figure.png: no red-figure@2x.png beside it", result.stderr)

    def test_the_picture_label_shows_the_picture_of_the_table(self):
        for name in ("other.jpg", "other@2x.jpg"):
            shutil.copy(os.path.join(self.resources, "banner.jpg"), os.path.join(self.resources, name))
        path = os.path.join(self.resources, "layouts", "Pictures.txt")
        with open(path, encoding="utf-8") as table:
            text = table.read()
        with open(path, "w", encoding="utf-8") as table:
            table.write(text.replace("Image1 = banner.jpg", "Image1 = other.jpg"))
        out = os.path.join(self.work, "out")
        result = run(self.resources, out, convert="true")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(out, "Resources.generated.rc"), encoding="utf-8") as rc:
            lines = rc.read()
        self.assertRegex(lines, r'(?m)^1500 RCDATA ".*/other\.jpg"$')
        self.assertRegex(lines, r'(?m)^1501 RCDATA ".*/other@2x\.jpg"$')
        self.assertNotIn("banner", lines)


if __name__ == "__main__":
    unittest.main()
