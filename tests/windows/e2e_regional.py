"""pricecalc.exe under Wine with the user's regional settings: a comma as
decimal separator in the prefix's registry gives comma results, and a change
of the separator broadcast while the program runs is taken up by the next
OK."""
import os
import sys

from wine_desktop import Controls, WineTestCase, run_tests, wait_for
import wine_desktop

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import WORKED_EXAMPLE  # noqa: E402

RESULTS = ("FOB价格：", "CFR价格：", "CFI 价格：")
POINT_RESULTS = ["11.42891101", "12.08077834", "12.18803303"]
COMMA_RESULTS = ["11,42891101", "12,08077834", "12,18803303"]
INTERNATIONAL = r"HKCU\Control Panel\International"


def readings(path):
    with open(path, encoding="utf-8") as log:
        return log.read().split()


class RegionalSettings(WineTestCase):
    def results(self):
        form = self.form_now()
        return [Controls.text(form, wine_desktop.CALCULATOR_IDS[name]) for name in RESULTS]

    def calculate(self, separator):
        """Types the worked example with the separator in its one fraction
        (the exchange rate, 8.27) and presses OK; the results once written."""
        for name, value in WORKED_EXAMPLE:
            self.type_into(name, value.replace(".", separator))
        self.press("OK")
        return wait_for(lambda: (lambda r: r if all(r) else None)(self.results()), 10, "the results", interval=0.2)

    def tool(self):
        return os.path.join(wine_desktop.BUILD_DIR, "bin", "decimal_separator.exe")

    def set_decimal_separator(self, separator):
        """Changes the separator as the regional settings do and broadcasts it."""
        self.desktop.wine([self.tool(), "set", separator])

    def test_a_comma_in_the_prefix_gives_comma_results(self):
        self.desktop.wine(["reg", "add", INTERNATIONAL, "/v", "sDecimal", "/t", "REG_SZ", "/d", ",", "/f"])
        self.start_calculator()
        self.assertEqual(self.calculate(","), COMMA_RESULTS)
        self.desktop.screenshot("comma-results")

    def test_a_separator_changed_while_it_runs_is_taken_up_by_the_next_ok(self):
        self.start_calculator()
        self.assertEqual(self.calculate("."), POINT_RESULTS)
        # A program of the prefix that reads the separator at its start and
        # again on the broadcast shows whether this Wine lets a running
        # program see the change at all.
        watch_log = os.path.join(self.desktop.artifacts, "watch.txt")
        with open(watch_log, "wb") as out:
            watcher = self.desktop.start(self.tool(), "watch", stdout=out)
        wait_for(lambda: readings(watch_log) == ["."], 30, "the watcher's first reading")

        self.set_decimal_separator(",")
        wait_for(lambda: watcher.poll() is not None, 30, "the watcher's second reading")
        self.assertEqual(watcher.returncode, 0, "the watcher saw no broadcast")
        if readings(watch_log) != [".", ","]:
            self.skipTest("this Wine keeps the separator a running program first read, whatever is broadcast")
        self.type_into("汇率(H)", "8,27")
        self.press("OK")
        wait_for(lambda: self.results() == COMMA_RESULTS, 10, "the results with a comma", interval=0.2)
        # And back: the full stop again.
        self.set_decimal_separator(".")
        self.type_into("汇率(H)", "8.27")
        self.press("OK")
        wait_for(lambda: self.results() == POINT_RESULTS, 10, "the results with a full stop", interval=0.2)

if __name__ == "__main__":
    run_tests()
