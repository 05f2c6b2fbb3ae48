"""pricecalc.exe's PE header and imports, as objdump reads them: it says it
runs on Windows 7 (subsystem and OS version 6.1), imports only DLLs every
Windows has, and imports none of the calls of later systems, which it finds
at run time instead (a missing import stops the program before it starts,
with no message of its own)."""
import re
import subprocess
import sys
import unittest

EXECUTABLE, OBJDUMP = sys.argv[1], sys.argv[2]
SYSTEM_DLLS = {"comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll"}
# The DPI calls of Windows 8.1 and 10 (GetDpiForWindow, AdjustWindowRectExForDpi,
# SetThreadDpiAwarenessContext, GetDpiForMonitor...).
LATER_CALLS = re.compile(r"Dpi")


class ExecutableHeader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dump = subprocess.run([OBJDUMP, "-p", EXECUTABLE], check=True, capture_output=True, text=True).stdout

    def field(self, name):
        found = re.search(r"^%s\s+(\S+)" % name, self.dump, re.M)
        self.assertIsNotNone(found, name)
        return found.group(1)

    def imports(self):
        """{dll: [function names]} from the import tables."""
        found, current = {}, None
        for line in self.dump.splitlines():
            dll = re.match(r"\s*DLL Name: (\S+)", line)
            if dll:
                current = found.setdefault(dll.group(1).lower(), [])
                continue
            function = re.match(r"\s+[0-9a-f]+\s+[0-9a-f]+\s+(\w+)$", line)
            if current is not None and function:
                current.append(function.group(1))
        return found

    def test_the_header_says_windows_7_and_a_gui_program(self):
        self.assertEqual(int(self.field("Subsystem"), 16), 2)
        self.assertEqual((self.field("MajorSubsystemVersion"), self.field("MinorSubsystemVersion")), ("6", "1"))
        self.assertEqual((self.field("MajorOSystemVersion"), self.field("MinorOSystemVersion")), ("6", "1"))

    def test_only_system_dlls_and_none_of_the_later_calls_are_imported(self):
        imports = self.imports()
        self.assertIn("user32.dll", imports)
        self.assertGreater(len(imports["user32.dll"]), 20, "the import table was read")
        self.assertLessEqual(set(imports), SYSTEM_DLLS)
        later = sorted(name for names in imports.values() for name in names if LATER_CALLS.search(name))
        self.assertEqual(later, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
