#!/usr/bin/python3
"""The Linux program in a real pseudo-terminal, answered with real keys: the
boxes' layout, the keys that press buttons and those that press nothing, the
terminal's mode through stops and signals, and what the boxes give where
they cannot be shown. In English; every other language is
terminal_languages_test.py's.

    terminal_test.py PROGRAM WORDS_FOLDER"""
import contextlib
import os
import re
import signal
import subprocess
import sys
import tempfile
import termios
import unittest

import conversation_table as ct
from terminalscreen import (PLACES, SIGNS, TABLE, TIMEOUT, Terminal, english, hint,
                            no_core_files, prompt, take_arguments, width)

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")
# Each manual's page and the heading of its part on the terminal's boxes.
MANUALS = (("boltomozg.6", ".SS Terminal boxes"), ("ru/boltomozg.6", ".SS Окна в терминале"))


class TerminalBoxes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(TABLE)
        cls.en = english()
        # The first box's hint, its start and its last word.
        cls.hint = f"({cls.en.keys}: "
        cls.end = hint(cls.table["B01"], cls.en).split()[-1] + " "

    def terminal(self, *args, **options):
        """A Terminal closed after the test whatever happens."""
        t = Terminal(*args, **options)
        self.addCleanup(t.close)
        return t

    def key(self, button, upper=False):
        """The English letter of a button, as typed."""
        letter = self.en.letter(button)
        return letter.upper() if upper else letter.lower()

    def echo(self, button):
        """The answer as the box says it."""
        return f"-> {self.en.label(button)}\r\n"

    def converse(self, t, steps, start="B01"):
        """Answers the boxes from `start` on with (key, button) steps: each
        box must look exactly as the table says, and the key must press the
        button."""
        name = start
        for key, button in steps:
            entry = self.table[name]
            t.expect(prompt(entry))
            t.press(key)
            t.expect(self.echo(button))
            name = entry.next[button]
        return name

    def test_english_keys_along_a_conversation(self):
        t = self.terminal()
        end = self.converse(t, [
            ("\r", "Yes"),         # Enter: the first button
            ("\x1bOM", "OK"),      # Enter on the keypad
            ("\x1b", "Cancel"),    # Esc on OK/Cancel
            (self.key("No", upper=True), "No"),  # a letter in upper case
            ("\x1b", "OK"),        # Esc on OK
            ("1", "OK"),           # a button's number
            ("\x1b" + self.key("Abort"), "Abort"),  # Alt and a letter
            (self.key("OK"), "OK"),
            ("\n", "OK"),
            ("2", "No"),
            ("\r", "OK"),
        ])
        self.assertEqual(end, ct.END)
        self.assertEqual(t.wait(), 0)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_keys_that_press_nothing(self):
        # On Abort/Retry/Ignore, where Esc presses nothing and a stray 1, 2,
        # 3, a, r or i from a sequence would press a button. Each sequence is
        # followed by Ctrl+L, which draws the box again: between the two, one
        # bell for a key, none for a report of the terminal's own.
        keys = [
            ("\x1b[A", 1, "arrow"),
            ("\x1bOA", 1, "arrow, application mode"),
            ("\x1b[1;5C", 1, "Ctrl+Right: parameters and a modifier"),
            ("\x1bO2R", 1, "Shift+F3 with the modifier after SS3"),
            ("\x1bOR", 1, "F3, SS3"),
            ("\x1b[13~", 1, "F3, vt220"),
            ("\x1b[21;2~", 1, "Shift+F10"),
            ("\x1b[[A", 1, "F1 on the Linux console"),
            ("\x1b[[E", 1, "F5 on the Linux console"),
            ("\x1b[2$", 1, "Shift+Insert on rxvt"),
            ("\x1b[11^", 1, "Ctrl+F1 on rxvt"),
            ("\x1b[a", 1, "Shift+Up on rxvt"),
            ("\x1b\x1b[A", 1, "Alt+Up on rxvt"),
            ("\x1b[27;5;105~", 1, "Ctrl+I as modifyOtherKeys sends it"),
            ("\x1b[105;5u", 1, "Ctrl+I as CSI u sends it"),
            ("\x1bx", 1, "Alt+X"),
            ("x", 1, "a letter of no button"),
            ("4", 1, "a number of no button"),
            (" ", 1, "space"),
            ("\t", 1, "tab"),
            ("\x7f", 1, "backspace"),
            (b"\xff", 1, "a byte that starts no character"),
            (b"\xd0", 1, "a character cut short"),
            ("\x1b[M`12", 0, "X10 mouse report: wheel up at column 17, row 18"),
            ("\x1b[M a2", 0, "X10 mouse report: press at column 65, row 18"),
            (b"\x1b[M#\xff\xfe", 0, "X10 mouse report: release, bytes past 127"),
            ("\x1b[<64;1;2M", 0, "SGR mouse report: wheel up"),
            ("\x1b[<0;3;2m", 0, "SGR mouse report: release"),
            ("\x1b[32;1;2M", 0, "urxvt mouse report"),
            ("\x1b[I", 0, "focus in"),
            ("\x1b[O", 0, "focus out"),
        ]
        t = self.terminal()
        ari = self.converse(t, [(self.key("No"), "No")])
        self.assertNotIn("x", [self.key(b) for b in self.table[ari].buttons])
        box = prompt(self.table[ari])
        t.expect(box)
        for sequence, bells, what in keys:
            t.press(sequence)
            t.press("\x0c")
            self.assertEqual(t.expect(box), "\a" * bells, f"{what}: {sequence!r}")
        # Esc alone: it must be told from a sequence by the wait after it.
        t.press("\x1b")
        self.assertEqual(t.expect("\a"), "")
        t.press("\x0c")
        self.assertEqual(t.expect(box), "")
        t.press(self.key("Ignore"))
        self.assertEqual(t.expect(self.echo("Ignore")), "")

    def test_the_width_when_the_terminal_does_not_know_it(self):
        cases = [(None, None, 80), (None, "30", 30), (35, "30", 35), (None, "wide", 80),
                 (None, "-5", 80)]
        for columns, variable, expected in cases:
            with self.subTest(columns=columns, COLUMNS=variable):
                t = self.terminal(columns=columns, env={"COLUMNS": variable} if variable else {})
                t.expect(prompt(self.table["B01"], columns=expected))

    def test_keys_typed_before_a_box_answer_nothing(self):
        # Typed before the program ran, and a second Enter in the same write
        # as the first: neither answers a box not yet shown.
        t = self.terminal(typed=self.key("Yes") + "\r")
        t.expect(prompt(self.table["B01"]))
        t.press("\x0c")
        self.assertEqual(t.expect(prompt(self.table["B01"])), "")
        t.press("\r\r")
        t.expect(self.echo("Yes"))
        t.expect(prompt(self.table["B05"]))
        t.press("\x0c")
        self.assertEqual(t.expect(prompt(self.table["B05"])), "")
        t.press("\r")
        t.expect(self.echo("OK"))

    def test_stop_and_continue(self):
        # SIGTSTP, as Ctrl+Z makes it, then SIGCONT, as fg sends it.
        t = self.terminal()
        box = prompt(self.table["B01"])
        t.expect(box)
        self.assertTrue(t.raw(), "keys are raw in a box")
        t.process.send_signal(signal.SIGTSTP)
        _, status = os.waitpid(t.process.pid, os.WUNTRACED)
        self.assertTrue(os.WIFSTOPPED(status) and os.WSTOPSIG(status) == signal.SIGTSTP, status)
        self.assertEqual(t.mode(), t.mode_before, "the terminal is put back before the stop")
        t.press(self.key("Yes") + "\r")      # typed while stopped: no box's answer
        t.process.send_signal(signal.SIGCONT)
        t.expect(box)
        self.assertTrue(t.raw(), "raw keys again after the stop")
        t.press("\x0c")
        self.assertEqual(t.expect(box), "", "what was typed while stopped pressed nothing")
        t.press(self.key("No"))
        t.expect(self.echo("No"))
        t.expect(prompt(self.table["B02"]))
        # Stopped again in the next box, and continued twice.
        t.process.send_signal(signal.SIGTSTP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        self.assertEqual(t.mode(), t.mode_before)
        t.process.send_signal(signal.SIGCONT)
        t.expect(prompt(self.table["B02"]))
        self.assertTrue(t.raw())
        # SIGSTOP, which no handler sees: the shell puts its own mode back,
        # and SIGCONT sets the box's again.
        t.process.send_signal(signal.SIGSTOP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        termios.tcsetattr(t.slave, termios.TCSANOW, t.mode_before)
        t.process.send_signal(signal.SIGCONT)
        t.expect(prompt(self.table["B02"]))
        self.assertTrue(t.raw())
        t.process.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait(), -signal.SIGTERM)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_ctrl_c_behind_more_keys_than_the_terminal_holds_still_ends_it(self):
        # Typed while the box is stopped: more keys than the terminal takes
        # in, and Ctrl+C behind them, which waits with the rest until there
        # is room. Going on drops the keys, never the Ctrl+C.
        t = self.terminal(controlling=True)
        t.expect(prompt(self.table["B01"]))
        t.process.send_signal(signal.SIGSTOP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        t.press("x" * 8192 + "\x03")
        t.process.send_signal(signal.SIGCONT)
        self.assertEqual(t.wait(), -signal.SIGINT)

    def test_keys_that_signal_on_a_controlling_terminal(self):
        # Ctrl+Z where no job control shell could take the stop (the system
        # drops it): the box goes on as it was. Ctrl+C: the end, the mode back.
        t = self.terminal(controlling=True)
        box = prompt(self.table["B01"])
        t.expect(box)
        # One write: the terminal takes Ctrl+L before the program can
        # change its mode, so no mode of the moment echoes it.
        t.press("\x1a\x0c")
        self.assertEqual(t.expect(box), "")
        self.assertTrue(t.raw())
        t.press("\x03")
        self.assertEqual(t.wait(), -signal.SIGINT)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_the_answer_stays_inside_the_window(self):
        # The answer's echo follows the hint where the line has room for it,
        # and takes a line of its own where it has not, at every width.
        for columns in (80, 40, 33, 30, 24):
            with self.subTest(columns=columns):
                t = self.terminal(columns=columns)
                box = t.expect(self.end) + self.end
                t.press(self.key("Yes"))
                before = t.expect(self.echo("Yes"))
                last = box.split("\r\n")[-1]
                fits = width(last) + width(self.echo("Yes").rstrip()) <= columns
                self.assertEqual(before, "" if fits else "\r\n", last)
                for line in t.output.split("\r\n"):
                    self.assertLessEqual(width(line), columns, line)
                t.process.kill()
                t.wait()

    def test_after_ctrl_c_the_shell_starts_a_line_of_its_own(self):
        for key, ends in (("\x03", signal.SIGINT), ("\x1c", signal.SIGQUIT)):
            with self.subTest(signal=ends.name):
                t = self.terminal(controlling=True)
                t.expect(self.end)
                t.press(key)
                self.assertEqual(t.expect("\r\n"), "", "the line after the hint")
                self.assertEqual(t.wait(), -ends)

    def test_every_fatal_signal_puts_the_terminal_back(self):
        fatal = [
            signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP,
            signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV,
            signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT,
            signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO,
            signal.SIGPWR, signal.SIGSYS, signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX,
        ]
        for number in fatal:
            with self.subTest(signal=number):
                t = self.terminal()
                t.expect(self.hint)
                self.assertTrue(t.raw())
                os.kill(t.process.pid, number)
                self.assertEqual(t.wait(), -number)
                self.assertEqual(t.final_mode, t.mode_before)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        # As under nohup: SIGHUP changes nothing, the box still takes keys.
        t = self.terminal(preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        t.expect(self.hint)
        t.process.send_signal(signal.SIGHUP)
        t.press("\x0c")
        t.expect(self.hint)
        t.press(self.key("No"))
        t.expect(self.echo("No"))

    def test_output_into_a_pipe_that_closes(self):
        # boltomozg | head -c 20: the next box's write ends the process with
        # SIGPIPE, and the terminal is as it was.
        reader, writer = os.pipe()
        t = self.terminal(stdout=writer)
        os.close(writer)
        self.assertEqual(len(os.read(reader, 20)), 20)
        os.close(reader)
        t.press("\r")
        self.assertEqual(t.wait(), -signal.SIGPIPE)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_a_box_that_cannot_be_written_gives_0_and_says_so(self):
        # Standard output elsewhere than the terminal, which is not the
        # controlling one: the boxes can only go to standard output. No key is
        # pressed: the program must end on its own, as every box gives 0 (a
        # question answered 0 ends the conversation), and say why on one line.
        with open("/dev/full", "wb") as full, open(os.devnull, "wb") as null:
            cases = [("full", {"stdout": full},
                      "no box can be shown: standard output cannot be written: "
                      "No space left on device"),
                     ("null device", {"stdout": null}, "there is no display and no terminal"),
                     ("closed", {"preexec_fn": lambda: os.close(1)},
                      "there is no display and no terminal")]
            for what, how, says in cases:
                with self.subTest(stdout=what):
                    t = self.terminal(**how)
                    self.assertEqual(t.ended(), 0)
                    said = re.findall(r"^boltomozg: .*$", t.output, re.M)
                    self.assertEqual(len(said), 1, t.output)
                    self.assertIn(says, said[0])
                    self.assertEqual(t.wait(), 0)
                    self.assertEqual(t.final_mode, t.mode_before)

    def test_redirected_output_leaves_the_boxes_on_the_terminal(self):
        # boltomozg > file, | command, > /dev/null or > /dev/full from a shell:
        # the boxes are drawn on the controlling terminal, which the keys come
        # from, and standard output gets nothing.
        with tempfile.TemporaryDirectory() as folder:
            for what in ("a file", "a pipe", "the null device", "a full device"):
                with self.subTest(stdout=what), contextlib.ExitStack() as held:
                    reader = None
                    if what == "a pipe":
                        reader, writer = os.pipe()
                        held.callback(os.close, reader)
                        stdout = held.enter_context(open(writer, "wb"))
                    else:
                        path = {"a file": os.path.join(folder, "out.txt"),
                                "the null device": os.devnull, "a full device": "/dev/full"}[what]
                        stdout = held.enter_context(open(path, "wb"))
                    t = self.terminal(controlling=True, stdout=stdout)
                    stdout.close()
                    self.converse(t, [(self.key("Yes"), "Yes"), ("\r", "OK")])
                    t.press("\x03")
                    self.assertEqual(t.ended(), -signal.SIGINT)
                    self.assertNotIn("boltomozg:", t.output)
                    if what == "a pipe":
                        self.assertEqual(os.read(reader, 4096), b"")
                    elif what == "a file":
                        self.assertEqual(os.path.getsize(path), 0)

    def test_both_manuals_name_the_control_keys_that_the_boxes_take(self):
        # Every other key rings the bell, as the manuals say: each control key
        # that does something is named in each one's part on the terminal.
        keys = (("Ctrl+C", "\x03", "ends the program"), ("Ctrl+D", "\x04", "answers 0"),
                ("Ctrl+L", "\x0c", "draws the box again"))
        for page, heading in MANUALS:
            with open(os.path.join(RES, page), encoding="utf-8") as f:
                part = f.read().split(heading, 1)[1].split("\n.SH", 1)[0]
            self.assertEqual(sorted(set(re.findall(r"Ctrl\+\w", part))), [k for k, _, _ in keys],
                             page)
        box = prompt(self.table["B01"])
        for name, key, does in keys:
            with self.subTest(name):
                t = self.terminal(controlling=True)
                t.expect(box)
                t.press(key)
                if does == "draws the box again":
                    self.assertEqual(t.expect(box), "")
                    t.press("\x04")
                code = t.ended()
                self.assertEqual(code, -signal.SIGINT if does == "ends the program" else 0)
                self.assertNotIn("\a", t.output[t.seen:], name)

    def test_the_about_box(self):
        t = self.terminal("/?")
        about = ct.Entry("about", 0x40, "", {"OK": ct.END})
        t.expect(f"\r\n=== О программе ===\r\n{SIGNS[0x40]} {self.en.icon(0x40)}\r\nБолтомозг\r\n"
                 "Версия 2.6.x64\r\n\r\n")
        t.expect(f"[{self.en.label('OK')}]   {hint(about, self.en)} ")
        t.press("\r")
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("Здравствуйте", t.output)

    def test_end_of_input_ends_the_program_normally(self):
        t = self.terminal()
        t.expect(f"[{self.en.label('Yes')}]  {self.en.label('No')}")
        t.press("\x04")                      # Ctrl+D
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("-> ", t.output)

    def test_without_a_terminal_no_box_is_shown(self):
        done = subprocess.run([PLACES["program"]], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    take_arguments(sys.argv)
    no_core_files()
    unittest.main()
