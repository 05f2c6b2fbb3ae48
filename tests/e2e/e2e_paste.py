"""Pasted texts on a real X server: a 10 MiB paste is cut to what an entry
holds and says so, the window keeps answering the window manager's ping all
along, OK's error box fits the screen, and memory goes back after CE; pasted
markup is quoted as it was pasted."""
import sys

from desktop import PATIENCE, WORKED_EXAMPLE, CalculatorTestCase, PingWatch, resident_kib, run_tests, wait_for

ENTRY_LIMIT = 32767
CUT_NOTICE = "每项最多可输入 32767 个字符，超出部分已舍去。"
# The goal is an answer within 100 ms; what the test holds it to has the
# margin a loaded machine needs, one second for each unit of the end-to-end
# tests' patience (the suite runs them side by side), far below the freeze of
# seconds that a paste without the entry limit brings (figures are printed
# either way).
LONGEST_WAIT_GOAL = 0.100
LONGEST_WAIT_HELD = 1.0 * PATIENCE
# Memory back near where the same steps with a short text leave it (without
# the limit a 10 MiB paste kept hundreds of MiB).
MEMORY_MARGIN_KIB = 16 * 1024


class Paste(CalculatorTestCase):
    def inside(self, rect, area):
        x, y, w, h = rect
        ax, ay, aw, ah = area
        return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah

    def paste_ok_ce(self, data, ping=None):
        """Pastes into A (closing the cut notice if one comes), fills the other
        entries, presses OK, checks the error box against the work area,
        closes it and presses CE; returns the longest ping wait in each step."""
        waits = {}
        self.paste_into("含税单价(A)", data)
        if len(data) > ENTRY_LIMIT:
            self.desktop.find_window("提示", 30)
            self.a11y.find_text_anywhere(CUT_NOTICE)
            self.desktop.screenshot("cut-notice")
            self.desktop.key("Return")
            self.desktop.wait_window_gone("提示")
        wait_for(lambda: len(self.text_of("含税单价(A)")) == min(len(data), ENTRY_LIMIT), 10, "the pasted text")
        if ping:
            waits["paste"] = ping.longest_wait()
            ping.restart()
        self.fill(WORKED_EXAMPLE[1:])
        self.press("OK")
        box = int(self.desktop.find_window("pricecalc", 30))
        label = self.a11y.find_text_anywhere("is not a valid floating point value")
        if len(data) > 200: # shown elided in the middle, not cut silently
            self.assertTrue(label.name.startswith("'1.1.") and "…" in label.name, label.name[:200])
        else:
            self.assertEqual(label.name, "'%s' is not a valid floating point value." % data.decode())
        area = self.desktop.work_area()
        frame = self.desktop.frame_geometry(box)
        self.assertTrue(self.inside(frame, area), "the box %s within the work area %s" % (frame, area))
        ok = self.a11y.find_in_window("pricecalc", "push button", "OK")
        extents = ok.queryComponent().getExtents(0)
        self.assertTrue(self.inside((extents.x, extents.y, extents.width, extents.height), area),
                        "the box's OK button within the work area")
        self.desktop.screenshot("error-box-%d" % len(data))
        self.desktop.key("Return")
        self.desktop.wait_window_gone("pricecalc")
        if ping:
            waits["OK"] = ping.longest_wait()
            ping.restart()
        self.press("CE")
        wait_for(lambda: self.text_of("含税单价(A)") == "", 5, "CE")
        if ping:
            waits["CE"] = ping.longest_wait()
            ping.restart()
        return waits

    def test_a_10_mib_paste_is_cut_and_the_window_answers_throughout(self):
        # The same steps with a short text first: what they leave behind
        # (the box's widgets, glyphs, accessibility objects) is the idle level.
        self.paste_ok_ce(b"1.1.")
        idle_kib = resident_kib(self.process.pid)
        with PingWatch(self.desktop, self.window) as ping:
            wait_for(lambda: ping.answered() > 5, 5, "the window to answer pings")
            waits = self.paste_ok_ce(b"1." * (5 * 1024 * 1024), ping)
            answered = ping.answered()
        after_kib = resident_kib(self.process.pid)
        print("\nlongest unanswered ping: paste to the cut notice closed %.0f ms, OK to the error box closed "
              "%.0f ms, CE %.0f ms "
              "(%d pings answered)" % (waits["paste"] * 1000, waits["OK"] * 1000, waits["CE"] * 1000, answered),
              file=sys.stderr)
        print("resident memory after the same steps with 4 characters %d KiB, with 10 MiB %d KiB"
              % (idle_kib, after_kib), file=sys.stderr)
        if max(waits.values()) > LONGEST_WAIT_GOAL:
            print("note: above the 100 ms goal on this machine", file=sys.stderr)
        self.assertLess(max(waits.values()), LONGEST_WAIT_HELD)
        self.assertLess(after_kib - idle_kib, MEMORY_MARGIN_KIB)

    def test_pasted_markup_is_quoted_as_pasted(self):
        self.fill(WORKED_EXAMPLE)
        self.paste_into("退税率(B)", b"<b>17</b>")
        wait_for(lambda: self.text_of("退税率(B)") == "<b>17</b>", 5, "the pasted markup")
        self.press("OK")
        self.desktop.find_window("pricecalc")
        label = self.a11y.find_text_anywhere("is not a valid floating point value")
        self.assertEqual(label.name, "'<b>17</b>' is not a valid floating point value.")
        self.desktop.screenshot("markup-error-box")
        self.desktop.key("Return")
        self.desktop.wait_window_gone("pricecalc")


if __name__ == "__main__":
    run_tests()
