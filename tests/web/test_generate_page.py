"""The page generator takes the desktop's layouts as they are and refuses,
loudly, what it cannot show."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("PRICECALC_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
WASM = os.environ.get("PRICECALC_WASM_DIR")


class GeneratePage(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        shutil.copytree(SOURCE / "resources", self.work / "resources")
        # Any stand-in for the core will do: the generator only inlines it.
        (self.work / "core.js").write_text("var createPricecalcCore = null;\n")
        (self.work / "core.wasm").write_bytes(b"\0asm\1\0\0\0")

    def generate(self):
        page = SOURCE / "web" / "page"
        return subprocess.run(
            [sys.executable, str(SOURCE / "web" / "generate_page.py"),
             "--resources", str(self.work / "resources"), "--colours", str(SOURCE / "resources" / "layouts" / "SystemColours.txt"),
             "--template", str(page / "pricecalc.html.in"), "--style", str(page / "pricecalc.css"),
             "--script", str(page / "pricecalc.js"), "--bridge", str(page / "core-bridge.js"),
             "--core-js", str(self.work / "core.js"), "--core-wasm", str(self.work / "core.wasm"),
             "--version", "1.0", "--email", "info@example.com", "--website", "www.example.com", "--out", str(self.work / "page.html")],
            capture_output=True, text=True)

    def edit_layout(self, name, old, new):
        layout = self.work / "resources" / name
        text = layout.read_text()
        self.assertIn(old, text)
        layout.write_text(text.replace(old, new, 1))

    def test_the_desktop_layouts_give_the_page(self):
        result = self.generate()
        self.assertEqual(result.returncode, 0, result.stderr)
        page = (self.work / "page.html").read_text()
        self.assertIn('<input id="Edit4" class="edit entry" inputmode="decimal" maxlength="32767" type="text" aria-label="含税单价(A)"', page)
        self.assertIn("#Edit13{left:150px;top:207px;width:80px;height:21px;background-color:rgb(212, 208, 200)}", page)
        self.assertIn('id="Edit9" class="edit entry" inputmode="decimal" maxlength="32767" type="text" aria-label="国内运杂费和(G)" '
                      'autocomplete="off" spellcheck="false" tabindex="1"', page)
        self.assertNotIn("退出", page, "a page cannot end itself")

    def test_a_moved_control_moves_on_the_page(self):
        self.edit_layout("Unit1.ui", "<x>168</x><y>232</y>", "<x>160</x><y>230</y>")
        self.assertEqual(self.generate().returncode, 0)
        self.assertIn("#Button17{left:160px;top:230px;", (self.work / "page.html").read_text())

    def test_an_unknown_widget_class_is_refused(self):
        self.edit_layout("Unit1.ui", 'class="QPushButton" name="Button18"', 'class="QToolButton" name="Button18"')
        result = self.generate()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Button18: unknown widget class QToolButton", result.stderr)

    def test_an_unknown_property_is_refused(self):
        self.edit_layout("Formula.ui", '<property name="text"><string>1、FOB',
                         '<property name="wordWrap"><bool>true</bool></property><property name="text"><string>1、FOB')
        result = self.generate()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Label2: unknown property wordWrap of QLabel", result.stderr)

    def test_an_unknown_font_or_colour_is_refused(self):
        self.edit_layout("InfoDialog.ui", "<string>宋体 12px</string>", "<string>Comic Sans MS 12px</string>")
        self.assertIn("no font stack for Comic Sans MS", self.generate().stderr)
        self.edit_layout("InfoDialog.ui", "<string>Comic Sans MS 12px</string>", "<string>宋体 12px</string>")
        self.edit_layout("Unit1.ui", "<string>clMenu</string>", "<string>clHighlight</string>")
        self.assertIn("Edit4: unknown system colour clHighlight", self.generate().stderr)


if __name__ == "__main__":
    unittest.main()
