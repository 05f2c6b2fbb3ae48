"""The page generator takes the desktop's layouts as they are and refuses,
loudly, what it cannot show."""

import json
import os
import pathlib
import re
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
        (self.work / "pricelist.js").write_text("var createPricecalcPriceList = null;\n")
        (self.work / "pricelist.wasm").write_bytes(b"\0asm\1\0\0\0")

    def generate(self, hosted=()):
        page = SOURCE / "web" / "page"
        return subprocess.run(
            [sys.executable, str(SOURCE / "web" / "generate_page.py"),
             "--resources", str(self.work / "resources"),
             "--template", str(page / "pricecalc.html.in"), "--style", str(page / "pricecalc.css"),
             "--script", str(page / "pricecalc.js"), "--screen", str(page / "screen.js"), "--bridge", str(page / "core-bridge.js"),
             "--core-js", str(self.work / "core.js"), "--core-wasm", str(self.work / "core.wasm"),
             "--pricelist-view", str(page / "pricelist.html"), "--pricelist-style", str(page / "pricelist.css"),
             "--pricelist-script", str(page / "pricelist.js"), "--pricelist-worker", str(page / "pricelist-worker.js"),
             "--pricelist-core-js", str(self.work / "pricelist.js"), "--pricelist-core-wasm", str(self.work / "pricelist.wasm"),
             "--version", "1.0", "--email", "info@example.com", "--website", "www.example.com", "--out", str(self.work / "page.html"),
             *hosted],
            capture_output=True, text=True)

    def edit_table(self, name, old, new):
        self.edit_layout(f"layouts/{name}", old, new)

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
        self.assertIn("Unit1.ui:207: Button18: unknown widget class 'QToolButton'", result.stderr)

    def test_an_unknown_property_is_refused(self):
        self.edit_layout("Formula.ui", '<property name="text"><string>1、FOB',
                         '<property name="wordWrap"><bool>true</bool></property><property name="text"><string>1、FOB')
        result = self.generate()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Formula.ui:9: Label2: unknown property 'wordWrap' of QLabel", result.stderr)

    def test_an_unknown_font_or_colour_is_refused(self):
        self.edit_layout("InfoDialog.ui", "<string>宋体 12px</string>", "<string>Comic Sans MS 12px</string>")
        self.assertIn("InfoDialog.ui:6: TInfoDialog: unknown layout font 'Comic Sans MS 12px'", self.generate().stderr)
        self.edit_layout("InfoDialog.ui", "<string>Comic Sans MS 12px</string>", "<string>宋体 12px</string>")
        self.edit_layout("Unit1.ui", "<string>clMenu</string>", "<string>clHighlight</string>")
        self.assertIn("Edit4: unknown system colour 'clHighlight'", self.generate().stderr)

    def test_the_tables_beside_the_layouts_drive_the_page(self):
        self.edit_table("SystemColours.txt", "clScrollBar = #D4D0C8", "clScrollBar = #102030")
        self.edit_table("AboutValues.txt", "Label1 = website", "Label1 = email")
        self.edit_table("MenuCommands.txt", "X1 = Close", "X1 = ShowAbout")
        self.assertEqual(self.generate().returncode, 0)
        page = (self.work / "page.html").read_text()
        self.assertIn("#Edit1{left:80px;top:8px;width:180px;height:21px;background-color:rgb(16, 32, 48)}", page)
        self.assertIn('>Website：<span lang="en">info@example.com</span><', page)
        self.assertIn('id="X1" class="menuitem"', page)

    def test_a_picture_without_its_double_size_is_refused(self):
        (self.work / "resources" / "images" / "ok-check@2x.png").unlink()
        self.assertIn("ok-check.png: no ok-check@2x.png beside it", self.generate().stderr)

    def test_an_entry_is_described_by_the_unit_beside_it(self):
        def described():
            inputs = re.findall(r'<input id="(\w+)"([^>]*)>', (self.work / "page.html").read_text())
            return {entry: (re.findall(r'aria-describedby="(\w+)"', attributes) or [""])[0] for entry, attributes in inputs}
        self.assertEqual(self.generate().returncode, 0)
        self.assertEqual({entry: unit for entry, unit in described().items() if unit},
                         {"Edit15": "Label21", "Edit14": "Label19", "Edit12": "Label20", "Edit5": "Label16",
                          "Edit6": "Label17", "Edit13": "Label18"})
        self.edit_layout("Unit1.ui", "<x>236</x><y>99</y>", "<x>250</x><y>99</y>")
        self.assertEqual(self.generate().returncode, 0)
        self.assertEqual(described()["Edit12"], "", "a label away from the entry is not its unit")
        self.edit_layout("Unit1.ui", "<x>250</x><y>99</y>", "<x>236</x><y>99</y>")
        self.edit_layout("Unit1.ui", "<x>236</x><y>25</y>", "<x>232</x><y>101</y>")
        result = self.generate()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Edit12: two unit labels", result.stderr)

    def test_the_hosted_app_is_the_same_page_with_its_files(self):
        hosted = self.work / "hosted"
        self.assertEqual(self.generate(["--hosted", str(hosted)]).returncode, 0)
        self.assertEqual(sorted(p.name for p in hosted.iterdir()),
                         ["apple-touch-icon.png", "favicon.ico", "icon-192.png", "icon-512.png",
                          "icon-maskable-512.png", "manifest.webmanifest", "pricecalc.html", "pricelist-worker.js",
                          "pricelist.wasm", "sw.js"])
        single = (self.work / "page.html").read_text()
        app = (hosted / "pricecalc.html").read_text()
        self.assertIn('data-service-worker="sw.js"', app)
        self.assertNotIn("serviceWorker=", single)
        self.assertNotIn("data-service-worker", single)
        # The same window and script; only the head and the policy differ, and
        # the single page carries the price list's worker inline.
        self.assertIn('data-pricelist-worker="pricelist-worker.js"', app)
        inline = re.compile(r'<script type="text/plain" id="pricecalc-pricelist-worker">.*?</script>\n'
                            r'<script type="application/octet-stream" id="pricecalc-pricelist-wasm">[A-Za-z0-9+/=]+</script>',
                            re.S)
        self.assertRegex(single, inline)
        self.assertNotRegex(app, inline)
        body = lambda text: inline.sub("", text[text.index("<body>"):])
        self.assertEqual(body(single), body(app))
        version = lambda: re.search(r"const kCache = '([^']+)'", (hosted / "sw.js").read_text()).group(1)
        first = version()
        self.assertEqual(self.generate(["--hosted", str(hosted)]).returncode, 0)
        self.assertEqual(version(), first, "an unchanged build keeps its version")
        self.edit_layout("about.ui", "适用OS", "适用系统")
        self.assertEqual(self.generate(["--hosted", str(hosted)]).returncode, 0)
        self.assertNotEqual(version(), first, "a changed page is a new version")

    def test_any_change_to_any_cached_file_is_a_new_version(self):
        hosted = self.work / "hosted"
        self.assertEqual(self.generate(["--hosted", str(hosted)]).returncode, 0)
        worker = lambda: (hosted / "sw.js").read_text()
        version = lambda: re.search(r"const kCache = '([^']+)'", worker()).group(1)
        cached = sorted(p.name for p in hosted.iterdir() if p.name != "sw.js")
        self.assertEqual(json.loads(re.search(r"const kFiles = (\[.*\]);", worker()).group(1)), cached)
        first = version()
        seen = {first}
        stamp = lambda: subprocess.run([sys.executable, str(SOURCE / "web" / "hosted_app.py"), str(hosted)],
                                       capture_output=True, text=True)
        # Each file changed by hand after the build, as an operator might: the stamp gives a new name.
        for name in cached:
            with self.subTest(file=name):
                original = (hosted / name).read_bytes()
                (hosted / name).write_bytes(original[:-1] + bytes([original[-1] ^ 1]))
                self.assertEqual(stamp().returncode, 0)
                self.assertNotIn(version(), seen, f"a changed {name} is a new version")
                seen.add(version())
                (hosted / name).write_bytes(original)
        self.assertEqual(stamp().returncode, 0)
        self.assertEqual(version(), first, "the same files give the same name")
        (hosted / "notes.txt").write_text("a file put beside the app")
        self.assertEqual(stamp().returncode, 0)
        self.assertIn('"notes.txt"', worker(), "every file of the folder is cached")
        self.assertNotEqual(version(), first)
        (hosted / "pricecalc.html").unlink()
        result = stamp()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no pricecalc.html", result.stderr)


if __name__ == "__main__":
    unittest.main()
