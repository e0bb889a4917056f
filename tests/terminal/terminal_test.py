#!/usr/bin/python3
"""The Linux program in a real pseudo-terminal, answered with real keys."""
import os
import pty
import signal
import subprocess
import sys
import termios
import unittest

from screen import Screen

PROGRAM = os.environ.get("BOLTOMOZG", "build/linux/boltomozg")
TIMEOUT = 20


class Terminal(Screen):
    """The program started on a fresh pseudo-terminal."""

    def __init__(self, *args):
        self.master, self.slave = pty.openpty()
        # Read before the program starts: once it runs, the mode may be raw.
        self.mode_before = termios.tcgetattr(self.slave)[3]
        # No display: the program must use the terminal.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.process = subprocess.Popen(
            [PROGRAM, *args], stdin=self.slave, stdout=self.slave, stderr=self.slave,
            env=env, start_new_session=True)

    def mode(self):
        return termios.tcgetattr(self.slave)[3]

    def wait(self):
        """The exit code; the terminal's mode at the end is kept in final_mode."""
        try:
            return self.process.wait(TIMEOUT)
        finally:
            self.final_mode = termios.tcgetattr(self.slave)
            os.close(self.master)
            os.close(self.slave)


class TerminalBoxes(unittest.TestCase):
    def test_a_conversation_from_the_greeting_to_a_closing_remark(self):
        t = Terminal()
        t.expect("=== Болтомозг ===\r\n(?) Question\r\nЗдравствуйте, можно с Вами познакомиться?")
        t.expect("[Yes]  No")
        t.press("\r")                        # Enter: the first button, Yes
        t.expect("-> Yes")
        t.expect("(i) Information\r\nУра! Меня зовут Компьютер.\r\n[OK]")
        t.press("\r")
        t.expect("А Вы, наверное, юзер?\r\n[OK]  Cancel")
        t.press("\x1b")                      # Esc on OK/Cancel: Cancel
        t.expect("-> Cancel")
        t.expect("Не юзер, а геймер, наверное?")
        t.press("n")
        t.expect("Ну тогда, наверное, хакер или, на худой конец, программист.")
        t.press("\x1b")                      # Esc on OK: OK
        t.expect("-> OK")
        t.expect("Точно, хакер, какой я догадливый!")
        t.press("1")
        t.expect("(X) Stop\r\nИ что такой крутой хакер")
        t.expect("[Abort]  Retry  Ignore")
        # Esc, an arrow key and a stray letter do nothing on Abort/Retry/Ignore.
        t.press("\x1b")
        t.press("\x1b[A")
        t.press("x")
        t.press("A")
        t.expect("-> Abort")
        t.expect("(!) Warning\r\nКак это «стоп»?!")
        t.press("o")
        t.expect("Там тебя быстро разберут на запчасти!")
        t.press("\n")
        t.expect("Ну что, будешь еще писать вирусы?")
        t.press("2")                         # the second button, No
        t.expect("-> No")
        t.expect("Ну вот и договорились!")
        t.press("\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(t.final_mode[3] & (termios.ICANON | termios.ECHO),
                         termios.ICANON | termios.ECHO)

    def test_the_about_box(self):
        t = Terminal("/?")
        t.expect("=== О программе ===\r\n(i) Information\r\nБолтомозг\r\nВерсия 2.6.x64\r\n\r\n")
        t.expect("[OK]")
        t.press("\r")
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("Здравствуйте", t.output)

    def test_end_of_input_ends_the_program_normally(self):
        t = Terminal()
        t.expect("Здравствуйте")
        t.expect("[Yes]  No")
        t.press("\x04")                      # Ctrl+D
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("-> ", t.output)

    def test_a_signal_puts_the_terminal_back(self):
        t = Terminal()
        t.expect("[Yes]  No")
        self.assertEqual(t.mode() & (termios.ICANON | termios.ECHO), 0, "keys are raw in a box")
        t.process.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait(), -signal.SIGTERM)
        self.assertEqual(t.final_mode[3], t.mode_before)

    def test_without_a_terminal_no_box_is_shown(self):
        done = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    unittest.main()
