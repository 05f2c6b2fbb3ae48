"""The tray icon on a real notification area (trayer): embedded at start,
animated, minimising takes pricecalc off the window list, a left click
brings it back, a right click opens 关于 and 退出, 退出 ends it. Then the
same program on a desktop without any notification area."""
import re
import subprocess
import sys
import time

from desktop import Accessibility, Desktop, TestFailure, check, executable_from_argv, wait_for

TITLE = "产品价格计算器"


def tray_icon(desktop):
    """The geometry (x, y, width, height) of pricecalc's icon inside trayer, or None."""
    tree = desktop.run(["xwininfo", "-root", "-tree"]).splitlines()
    inside_panel = None
    for line in tree:
        depth = len(line) - len(line.lstrip())
        if '("panel" "trayer")' in line:
            inside_panel = depth
            continue
        if inside_panel is not None:
            if depth <= inside_panel:
                inside_panel = None
                continue
            if '"pricecalc"' in line:
                match = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
                if match:
                    w, h, x, y = (int(v) for v in match.groups())
                    return x, y, w, h
    return None


def icon_pixels(desktop, icon):
    """The icon's pixels straight from the X server, as raw RGB bytes."""
    x, y, w, h = icon
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "rgb:-"],
                          env=desktop.env, capture_output=True).stdout


def with_tray(program, artifacts):
    with Desktop(artifacts + "/with-tray", tray=True) as desktop:
        process = desktop.spawn([program])
        started = time.monotonic()
        window = int(desktop.find_window(TITLE))
        icon = wait_for(lambda: tray_icon(desktop), 2.0, "the icon in the tray")
        check(time.monotonic() - started < 2.5, "the icon is embedded within two seconds of start")

        # Watch the icon for five seconds: it changes, and the changes come
        # about 2000 ms apart.
        changes, previous, watch_start = [], None, time.monotonic()
        while time.monotonic() - watch_start < 5.0:
            pixels = icon_pixels(desktop, icon)
            if previous is not None and pixels != previous:
                changes.append(time.monotonic())
            previous = pixels
        check(len(changes) >= 2, "the icon's image changes (%d changes in 5 s)" % len(changes))
        gaps = [later - earlier for earlier, later in zip(changes, changes[1:])]
        check(all(1.5 <= gap <= 2.5 for gap in gaps), "the changes come about 2000 ms apart %s" % gaps)
        desktop.screenshot("tray-icon")

        check(window in desktop.client_list(), "the window is in the window manager's client list")
        desktop.xdotool("windowminimize", "--sync", window)
        wait_for(lambda: window not in desktop.client_list(), 5, "minimising to remove the window from _NET_CLIENT_LIST")

        x, y, w, h = icon
        desktop.click(x + w // 2, y + h // 2, button=1)
        wait_for(lambda: window in desktop.client_list(), 5, "the window to come back")
        active = lambda: re.findall(r"0x[0-9a-f]+", desktop.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        wait_for(lambda: active() and int(active()[0], 16) == window, 5, "the window to be active")
        check("IsViewable" in desktop.run(["xwininfo", "-id", str(window)]),
              "a left click brings the window back, mapped and active")

        a11y = Accessibility(process.pid)
        a11y.find("push button", "OK") # the accessibility bridge is up
        desktop.click(x + w // 2, y + h // 2, button=3)
        time.sleep(0.5)
        items = a11y.focused_items("menu item", ["Down", "Down"], lambda key: desktop.key(key))
        names = [item.name for item in items]
        check(names == ["关于(A)", "退出(X)"], "a right click opens the menu with 关于 and 退出 %s" % names)
        desktop.screenshot("tray-menu")
        desktop.click(*a11y.centre(items[1]))
        check(process.wait(10) == 0, "退出 ends pricecalc with exit code 0")
        wait_for(lambda: tray_icon(desktop) is None, 5, "the icon to leave the tray")


def without_tray(program, artifacts):
    with Desktop(artifacts + "/without-tray", tray=False) as desktop:
        process = subprocess.Popen([program], env=desktop.env, stderr=subprocess.PIPE, text=True)
        desktop.processes.append(process)
        window = int(desktop.find_window(TITLE))
        desktop.xdotool("windowminimize", "--sync", window)
        time.sleep(0.5)
        check(window in desktop.client_list(), "without a tray host the minimised window keeps its place")
        state = desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"])
        check("_NET_WM_STATE_HIDDEN" in state, "and is minimised as usual")
        desktop.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: "_NET_WM_STATE_HIDDEN" not in desktop.run(["xprop", "-id", str(window), "_NET_WM_STATE"]),
                 5, "the window to come back")
        desktop.key("alt+F4")
        check(process.wait(10) == 0, "pricecalc without a tray ends with exit code 0")
        check("Cannot Create System Shell Notification Icon" in process.stderr.read(),
              "the missing notification area is reported on the standard error stream")


def main():
    program, artifacts = executable_from_argv(sys.argv)
    with_tray(program, artifacts)
    without_tray(program, artifacts)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
