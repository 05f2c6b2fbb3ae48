"""Starts the installed pricecalc on Xvfb and checks that its window appears."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop, check, executable_from_argv  # noqa: E402


def main():
    program, artifacts = executable_from_argv(sys.argv)
    with Desktop(artifacts) as desktop:
        process = desktop.spawn([program])
        window = desktop.find_window("产品价格计算器")
        owner = desktop.run(["xdotool", "getwindowpid", str(window)]).strip()
        check(owner == str(process.pid), "the calculator window is the installed program's own")
        desktop.screenshot("installed")
        desktop.xdotool("windowactivate", "--sync", window)
        desktop.key("alt+F4")
        check(process.wait(10) == 0, "the installed program ends with exit code 0")


if __name__ == "__main__":
    main()
