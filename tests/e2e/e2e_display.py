"""pricecalc with no display to open: one line on the standard error stream
naming the display it tried, exit code 1, no abort and no core dump."""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

PROGRAM = ARTIFACTS = None


def dead_wayland_socket(runtime, name):
    """A socket file nobody listens on, as a crashed compositor leaves it."""
    path = os.path.join(runtime, name)
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(path)
    stale.close()
    return name


class NoDisplay(unittest.TestCase):
    def run_without_display(self, **variables):
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        env.update(variables)
        return subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=30)

    def test_each_environment_ends_with_one_line_and_exit_code_1(self):
        with tempfile.TemporaryDirectory() as runtime:
            os.chmod(runtime, 0o700)
            dead_wayland = dead_wayland_socket(runtime, "wayland-dead")
            cases = [
                ("nothing set", {}, "(none set)"),
                ("a dead X display", {"DISPLAY": ":4093"}, ":4093"),
                ("a dead Wayland socket", {"WAYLAND_DISPLAY": dead_wayland, "XDG_RUNTIME_DIR": runtime},
                 dead_wayland),
                ("a Wayland socket that was never there", {"WAYLAND_DISPLAY": "wayland-none",
                                                          "XDG_RUNTIME_DIR": runtime}, "wayland-none"),
                ("the user's xcb on a dead X display", {"QT_QPA_PLATFORM": "xcb", "DISPLAY": ":4093"}, ":4093"),
            ]
            for name, variables, display in cases:
                with self.subTest(name):
                    result = self.run_without_display(**variables)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr, "pricecalc: cannot open display %s\n" % display)


if __name__ == "__main__":
    PROGRAM, ARTIFACTS = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
