"""The real calculator window on a real X server: its title and size, real
typing through the key filter, OK by a mouse click, the two message boxes,
the dialogs from the menu, and Alt+F4."""
import sys
import time

from desktop import Accessibility, Desktop, check, executable_from_argv, wait_for

TITLE = "产品价格计算器"
WORKED_EXAMPLE = [("含税单价(A)", "100"), ("每箱数量(D)", "10"), ("箱数(E)", "100"), ("利润率(F)", "10"),
                  ("国内运杂费和(G)", "500"), ("汇率(H)", "8.27"), ("国外运杂费和(I)", "300"),
                  ("保险费率(J)", "8"), ("佣金率(L)", "3")]

CL_INACTIVE_CAPTION_TEXT = (216, 228, 248)
CL_SCROLLBAR = (212, 208, 200)
CL_MENU = (255, 255, 255)
CL_BTNFACE = (236, 233, 216)


def main():
    program, artifacts = executable_from_argv(sys.argv)
    with Desktop(artifacts) as desktop:
        process = desktop.spawn([program])
        window = desktop.find_window(TITLE)
        a11y = Accessibility(process.pid)
        x, y, width, height = desktop.window_geometry(window)
        check(width == 275, "the window is 275 wide (%d)" % width)
        check(346 + 15 <= height <= 346 + 30, "the client area is 346 high below the menu bar (%d)" % height)

        entry = lambda name: a11y.find("text", name)
        text_of = lambda name: a11y.text(entry(name))
        check(text_of("退税率(B)") == "17" and text_of("增值税率(C)") == "17" and text_of("保险加成率(K)") == "10",
              "B, C and K are preset")

        # Real key events through the key filter: only digits and the full stop pass.
        desktop.click(*a11y.centre(entry("含税单价(A)")))
        desktop.type("1a-, 0x0")
        check(wait_for(lambda: text_of("含税单价(A)") == "100", 5, "typed A"), "typing 1a-, 0x0 leaves 100")
        for name, value in WORKED_EXAMPLE[1:]:
            desktop.click(*a11y.centre(entry(name)))
            desktop.type(value)
        wait_for(lambda: text_of("佣金率(L)") == "3", 5, "typed L")

        desktop.click(*a11y.centre(a11y.find("push button", "OK")))
        results = wait_for(lambda: [text_of(n) for n in ("FOB价格：", "CFR价格：", "CFI 价格：")]
                           if text_of("CFI 价格：") else None, 5, "the results")
        check(results == ["11.42891101", "12.08077834", "12.18803303"], "OK computes the worked example %s" % results)

        shot = desktop.screenshot("calculator")
        left, top = desktop.window_geometry(window)[:2]
        menu_bar = height - 346
        check(desktop.pixel(shot, left + 5, top + menu_bar + 40) == CL_INACTIVE_CAPTION_TEXT,
              "the window is painted clInactiveCaptionText")
        check(desktop.pixel(shot, left + 3 + 150 + 75, top + menu_bar + 81 + 132 + 10) == CL_SCROLLBAR,
              "entry B is painted clScrollBar")
        check(desktop.pixel(shot, left + 3 + 22 + 90, top + menu_bar + 81 + 21 + 10) == CL_MENU,
              "entry A is painted clMenu")

        # A missing value: CE empties nine entries, OK then asks for them.
        desktop.click(*a11y.centre(a11y.find("push button", "CE")))
        wait_for(lambda: text_of("FOB价格：") == "", 5, "CE")
        desktop.click(*a11y.centre(a11y.find("push button", "OK")))
        message = a11y.find_text_anywhere("各项的值均不能为空，请重新输入！")
        check(message is not None, "the missing-value message is shown")
        desktop.find_window("提示")
        desktop.screenshot("missing-value")
        desktop.key("Return")
        wait_for(lambda: not desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^提示$"], check_rc=False),
                 5, "the information dialog to close")

        # A text that arrives without typing: pasted with Shift+Insert.
        for name, value in WORKED_EXAMPLE:
            desktop.click(*a11y.centre(entry(name)))
            desktop.type(value)
        clipboard = desktop.spawn(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=__import__("subprocess").PIPE)
        clipboard.stdin.write(b"abc")
        clipboard.stdin.close()
        time.sleep(0.3)
        desktop.click(*a11y.centre(entry("退税率(B)")))
        desktop.key("End", "shift+Home", "Delete", "shift+Insert")
        wait_for(lambda: text_of("退税率(B)") == "abc", 5, "the pasted text")
        desktop.click(*a11y.centre(a11y.find("push button", "OK")))
        check(a11y.find_text_anywhere("'abc' is not a valid floating point value.") is not None,
              "the error box quotes the pasted text")
        desktop.find_window("pricecalc")
        desktop.screenshot("conversion-error")
        desktop.key("Return")

        # The dialogs from the menu, by real clicks; Enter closes them.
        for item, caption, check_point in (("公式(F)", "公式", (5, 100)), ("关于(A)", "关于", (5, 100))):
            desktop.click(*a11y.centre(a11y.find("menu item", "菜单(M)")))
            desktop.click(*a11y.centre(a11y.find("menu item", item)))
            dialog = desktop.find_window(caption)
            time.sleep(0.3)
            shot = desktop.screenshot("dialog-" + caption)
            dx, dy, dw, dh = desktop.window_geometry(dialog)
            check((dw, dh) == (269, 223), "the %s dialog's client area is 269 x 223" % caption)
            check(desktop.pixel(shot, dx + check_point[0], dy + check_point[1]) == CL_BTNFACE,
                  "the %s dialog is painted clBtnFace" % caption)
            banner = {desktop.pixel(shot, dx + px, dy + 30) for px in (20, 60, 134, 200, 250)}
            check(len(banner) > 1, "the %s dialog shows the banner" % caption)
            desktop.key("Return")
            wait_for(lambda: not desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % caption],
                                             check_rc=False), 5, "the %s dialog to close" % caption)
        check(text_of("汇率(H)") == "8.27", "the entries are unchanged after the dialogs")

        desktop.xdotool("windowactivate", "--sync", window)
        desktop.key("alt+F4")
        check(process.wait(10) == 0, "Alt+F4 ends pricecalc with exit code 0")
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
