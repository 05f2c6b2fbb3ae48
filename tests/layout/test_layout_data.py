#!/usr/bin/env python3
"""The one reader of the layout data: one answer in every shell. Each case
edits a copy of resources/ and runs what each shell builds from it: the
header every shell includes (the Qt shell's menus, image lists, colours and
pictures come from it alone), the Windows tables and the page."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("PRICECALC_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE / "layout"))
import layout_data  # noqa: E402


class Shells:
    """The three outputs of one copy of the layout data."""

    def __init__(self, work):
        self.work = work
        self.resources = work / "resources"
        shutil.copytree(SOURCE / "resources", self.resources)
        # Any stand-in for the wasm core will do: the page generator only inlines it.
        (work / "core.js").write_text("var createPricecalcCore = null;\n")
        (work / "core.wasm").write_bytes(b"\0asm\1\0\0\0")
        (work / "pricelist-core.js").write_text("var createPricecalcPriceList = null;\n")
        (work / "pricelist-core.wasm").write_bytes(b"\0asm\1\0\0\0")

    def edit(self, name, old, new):
        path = self.resources / name
        text = path.read_text(encoding="utf-8")
        if old not in text:
            raise AssertionError(f"{old!r} not in {name}")
        path.write_text(text.replace(old, new, 1), encoding="utf-8")

    def run(self, *command):
        return subprocess.run([sys.executable, *map(str, command)], capture_output=True, text=True)

    def header(self):
        out = self.work / "header" / "Layout.generated.h"
        result = self.run(SOURCE / "layout" / "layout_data.py", self.resources, out)
        return result, out.read_text() if result.returncode == 0 else None

    def windows(self):
        out = self.work / "windows"
        shutil.rmtree(out, ignore_errors=True)
        result = self.run(SOURCE / "windows" / "shell" / "generate_layout.py", self.resources, out, "--convert", "true")
        if result.returncode != 0:
            return result, None
        rc = re.sub(r'"[^"]*/(icons|resources)/', r'"\1/', (out / "Resources.generated.rc").read_text())
        return result, (out / "Layouts.generated.cpp").read_text() + rc

    def page(self):
        page = SOURCE / "web" / "page"
        out = self.work / "page.html"
        if out.exists():
            out.unlink()
        result = self.run(
            SOURCE / "web" / "generate_page.py", "--resources", self.resources,
            "--template", page / "pricecalc.html.in", "--style", page / "pricecalc.css",
            "--script", page / "pricecalc.js", "--screen", page / "screen.js", "--bridge", page / "core-bridge.js",
            "--core-js", self.work / "core.js", "--core-wasm", self.work / "core.wasm",
            "--pricelist-view", page / "pricelist.html", "--pricelist-style", page / "pricelist.css",
            "--pricelist-script", page / "pricelist.js", "--pricelist-worker", page / "pricelist-worker.js",
            "--pricelist-core-js", self.work / "pricelist-core.js", "--pricelist-core-wasm", self.work / "pricelist-core.wasm",
            "--version", "1.0", "--email", "info@example.com", "--website", "www.example.com", "--out", out)
        return result, out.read_text() if result.returncode == 0 else None

    def all(self):
        return {"header": self.header(), "windows": self.windows(), "page": self.page()}


class OneAnswerInEveryShell(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = pathlib.Path(tempfile.mkdtemp())
        cls.unchanged = Shells(cls.root / "unchanged").all()
        for shell, (result, _) in cls.unchanged.items():
            if result.returncode != 0:
                raise AssertionError(f"{shell}: {result.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def setUp(self):
        self.shells = Shells(pathlib.Path(tempfile.mkdtemp(dir=self.root)))

    def test_a_comment_line_in_an_image_list_is_a_comment_for_every_shell(self):
        self.shells.edit("imagelists/ImageList1.txt", "images/exit-door.png",
                         "# the menus' pictures, by imageIndex\n  # indented too\nimages/exit-door.png")
        for shell, (result, output) in self.shells.all().items():
            with self.subTest(shell=shell):
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(output, self.unchanged[shell][1], "the comment changed what the shell shows")

    def test_a_colour_given_twice_is_refused_by_every_shell_naming_file_and_line(self):
        self.shells.edit("layouts/SystemColours.txt", "clBtnFace = #ECE9D8", "clBtnFace = #ECE9D8\nclMenu = #000000")
        for shell, (result, output) in self.shells.all().items():
            with self.subTest(shell=shell):
                self.assertNotEqual(result.returncode, 0)
                self.assertIsNone(output)
                self.assertRegex(result.stderr, r"layouts/SystemColours\.txt:8: clMenu given twice \(first at line 6\)")

    def test_a_changed_menu_action_changes_every_shell_alike(self):
        self.shells.edit("layouts/MenuCommands.txt", "H1 = ShowAbout", "H1 = ShowFormula")
        outputs = {shell: output for shell, (result, output) in self.shells.all().items()}
        # The header carries the action, which the shared handlers dispatch
        # in every shell; each shell's menu item carries the same command.
        self.assertIn('{"H1", 502, MenuAction::ShowFormula, Menu::MainMenu1},', outputs["header"])
        self.assertNotEqual(outputs["header"], self.unchanged["header"][1])
        self.assertRegex(outputs["windows"], r'\{Menu::MainMenu1, "H1", 502, ')
        self.assertIn('id="H1" class="menuitem"', outputs["page"])
        self.assertRegex(outputs["page"], r'id="H1" class="menuitem"[^>]*data-command="502"')

    def test_a_close_item_is_on_every_desktop_menu_and_left_off_the_page(self):
        self.shells.edit("layouts/MenuCommands.txt", "N1 = ShowFormula", "N1 = Close")
        outputs = {shell: output for shell, (result, output) in self.shells.all().items()}
        self.assertIn('{"N1", 501, MenuAction::Close, Menu::MainMenu1},', outputs["header"])
        self.assertRegex(outputs["windows"], r'\{Menu::MainMenu1, "N1", 501, ')
        self.assertNotIn('id="N1"', outputs["page"])


class Refusals(unittest.TestCase):
    """What the reader does not know, refused with the file and the line,
    whichever shell asks."""

    CASES = [
        ("a row that is no row", "layouts/MenuCommands.txt", "N1 = ShowFormula", "N1 ShowFormula",
         r"layouts/MenuCommands\.txt:3: not a row of this table: 'N1 ShowFormula'"),
        ("an unknown action", "layouts/MenuCommands.txt", "N1 = ShowFormula", "N1 = Print",
         r"layouts/MenuCommands\.txt:3: N1 = Print: not a value of this table"),
        ("a row for no action", "layouts/MenuCommands.txt", "N4 = Close", "N4 = Close\nN9 = Close",
         r"layouts/MenuCommands\.txt:8: N9 is no action of .*Unit1\.ui"),
        ("an action without a row", "layouts/MenuCommands.txt", "N4 = Close", "",
         r"Unit1\.ui:\d+: N4: no row in .*MenuCommands\.txt"),
        ("an About label given twice", "layouts/AboutValues.txt", "Label1 = website", "Label1 = website\nLabel1 = email",
         r"layouts/AboutValues\.txt:7: Label1 given twice"),
        ("a picture row for no picture label", "layouts/Pictures.txt", "Image1 = banner.jpg", "Image2 = banner.jpg",
         r"layouts/Pictures\.txt:4: Image2 is no picture label"),
        ("a picture that is not there", "imagelists/ImageList2.txt", "images/calculator.png", "images/abacus.png",
         r"imagelists/ImageList2\.txt:1: no picture images/abacus\.png"),
        ("an unknown widget class", "Unit1.ui", 'class="QPushButton" name="Button18"',
         'class="QToolButton" name="Button18"', r"Unit1\.ui:207: Button18: unknown widget class 'QToolButton'"),
        ("a property of the wrong kind", "Unit1.ui", "<number>32767</number>", "<string>32767</string>",
         r"Unit1\.ui:55: property 'maxLength' holds <number>, not <string>"),
        ("a name given twice", "Formula.ui", 'name="Label3"', 'name="Label2"',
         r"Formula\.ui:11: Label2 given twice \(first at line 7\)"),
        ("a tab stop given twice", "Unit1.ui", "<tabstop>Edit7</tabstop>", "<tabstop>Edit8</tabstop>",
         r"Unit1\.ui:\d+: tab stop Edit8 given twice"),
        ("an unknown element", "about.ui", "<resources/>", "<resources/><slots/>",
         r"about\.ui:24: unknown element <slots> in <ui>"),
        ("XML that is not well-formed", "about.ui", "</widget>\n <resources/>", "</widget\n <resources/>",
         r"about\.ui:\d+: not well-formed"),
    ]

    def test_each_unknown_is_refused(self):
        for what, file, old, new, message in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as work:
                shells = Shells(pathlib.Path(work))
                shells.edit(file, old, new)
                with self.assertRaises(layout_data.LayoutError) as refused:
                    layout_data.read(str(shells.resources))
                self.assertRegex(str(refused.exception), message)
                result, output = shells.header()
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, message)


if __name__ == "__main__":
    unittest.main()
