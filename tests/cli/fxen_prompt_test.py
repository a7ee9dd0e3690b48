#!/usr/bin/env python3
"""fxen's password prompt through a pseudo-terminal: no echo, twice when encrypting,
a mismatch refused, echo back after Ctrl-C, and Ctrl-C between files."""
import os
import shutil
import subprocess
import sys
import tempfile
import termios
import unittest

import pexpect

FXEN = os.path.abspath(sys.argv.pop(1))


def echo_on(child):
    return bool(termios.tcgetattr(child.child_fd)[3] & termios.ECHO)


class Prompt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="fxen_prompt_")
        self.plain = os.urandom(4096 + 5)
        with open(self.path("a.txt"), "wb") as f:
            f.write(self.plain)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def spawn(self, *args):
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        return pexpect.spawn(FXEN, list(args), cwd=self.dir, env=env, timeout=30, encoding="utf-8")

    def finish(self, child):
        child.expect(pexpect.EOF)
        child.close()
        return child.exitstatus

    def test_encrypt_asks_twice_without_echo_and_decrypt_once(self):
        child = self.spawn("encrypt", "a.txt")
        child.expect("Password: ")
        self.assertFalse(echo_on(child))
        child.sendline("пароль 🔑")
        child.expect("Repeat the password: ")
        child.sendline("пароль 🔑")
        rest = child.read()
        self.assertNotIn("пароль", rest)
        self.assertEqual(self.finish(child), 0)
        self.assertTrue(os.path.exists(self.path("a.txt.fxen")))

        child = self.spawn("decrypt", "a.txt.fxen")
        child.expect("Password: ")
        child.sendline("пароль 🔑")
        self.assertEqual(self.finish(child), 0)
        with open(self.path("a.txt"), "rb") as f:
            self.assertEqual(f.read(), self.plain)

    def test_mismatch_on_confirmation_changes_nothing(self):
        child = self.spawn("encrypt", "a.txt")
        child.expect("Password: ")
        child.sendline("one")
        child.expect("Repeat the password: ")
        child.sendline("two")
        child.expect("the passwords do not match")
        self.assertEqual(self.finish(child), 2)
        self.assertTrue(os.path.exists(self.path("a.txt")))
        self.assertFalse(os.path.exists(self.path("a.txt.fxen")))

    def test_ctrl_c_at_the_prompt_restores_echo_and_exits_130(self):
        child = self.spawn("encrypt", "a.txt")
        child.expect("Password: ")
        self.assertFalse(echo_on(child))
        child.send("half")
        child.sendintr()
        child.expect("interrupted")
        self.assertEqual(self.finish(child), 130)
        self.assertFalse(os.path.exists(self.path("a.txt.fxen")))

    def test_echo_restored_on_the_terminal_after_ctrl_c(self):
        # fxen runs in a shell on the same terminal; after Ctrl-C the shell's own reading
        # must show what is typed again.
        child = pexpect.spawn("/bin/sh", ["-c", f"trap '' INT; '{FXEN}' encrypt a.txt; stty -a"], cwd=self.dir,
                              env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}, timeout=30, encoding="utf-8")
        child.expect("Password: ")
        child.sendintr()
        child.expect(pexpect.EOF)
        self.assertRegex(child.before, r"(^|\s)echo(\s|$)")

    def test_no_terminal_fails_at_once(self):
        result = subprocess.run(["setsid", "-w", FXEN, "encrypt", "a.txt"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30, env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"})
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"--pass-env", result.stderr)

    def test_ctrl_c_between_files_finishes_the_current_one_and_lists_the_rest(self):
        size = 256 << 20
        with open(self.path("big.bin"), "wb") as f:
            f.truncate(size)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "P": "x"}
        child = pexpect.spawn(FXEN, ["encrypt", "--progress", "--pass-env", "P", "big.bin", "a.txt"], cwd=self.dir,
                              env=env, timeout=120, encoding="utf-8")
        child.expect("big.bin")
        child.sendintr()
        child.expect("not processed: a.txt")
        self.assertEqual(self.finish(child), 130)
        self.assertTrue(os.path.exists(self.path("big.bin.fxen")))
        self.assertEqual(os.path.getsize(self.path("big.bin.fxen")), size)
        with open(self.path("a.txt"), "rb") as f:
            self.assertEqual(f.read(), self.plain)

    def test_a_closed_error_stream_does_not_stop_the_work(self):
        # The reader of standard error has gone before fxen writes its first line.
        script = f"'{FXEN}' encrypt -v --progress --pass-env P a.txt 2>&1 | true; echo \"${{PIPESTATUS[0]}}\""
        result = subprocess.run(["bash", "-c", script], cwd=self.dir, capture_output=True, timeout=60,
                                env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "P": "x"})
        self.assertEqual(result.stdout.strip(), b"0")
        self.assertTrue(os.path.exists(self.path("a.txt.fxen")))

    def test_interrupted_work_is_finished_by_the_same_command(self):
        # SIGINT, then SIGKILL, at random moments of a 200 MiB encryption under its
        # journal; the same command run again finishes the work each time.
        import random
        import signal
        import time
        size = 200 << 20
        data = os.urandom(1 << 20) * 200
        for name in ("big.bin", "reference.bin"):
            with open(self.path(name), "wb") as f:
                f.write(data)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "P": "пароль", "HOME": self.path("home")}
        command = [FXEN, "encrypt", "--pass-env", "P"]
        done = subprocess.run(command + ["reference.bin"], cwd=self.dir, env=env, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        rng = random.Random(11)
        for sig in (signal.SIGINT, signal.SIGKILL, signal.SIGINT, signal.SIGKILL):
            child = subprocess.Popen(command + ["big.bin"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(rng.uniform(0.02, 0.4))
            child.send_signal(sig)
            _, err = child.communicate(timeout=120)
            if child.returncode == 0:
                break  # the work ended before the signal
            self.assertEqual(child.returncode, 130 if sig == signal.SIGINT else -signal.SIGKILL, err)
            if sig == signal.SIGINT:
                self.assertIn(b"run the same command again", err)
                # Another password is refused by the journal, and changes nothing.
                wrong = subprocess.run([FXEN, "encrypt", "--pass-env", "Q", "big.bin"], cwd=self.dir,
                                       env=dict(env, Q="другой"), capture_output=True, timeout=120)
                self.assertEqual(wrong.returncode, 3, wrong.stderr)
                self.assertIn(b"not the password the interrupted work began with", wrong.stderr)
        if os.path.exists(self.path("big.bin")):
            again = subprocess.run(command + ["big.bin"], cwd=self.dir, env=env, capture_output=True, timeout=300)
            self.assertEqual(again.returncode, 0, again.stderr)
        with open(self.path("big.bin.fxen"), "rb") as f, open(self.path("reference.bin.fxen"), "rb") as g:
            self.assertTrue(f.read() == g.read())
        self.assertEqual(os.path.getsize(self.path("big.bin.fxen")), size)
        self.assertEqual([n for n in os.listdir(self.dir) if "journal" in n], [])


if __name__ == "__main__":
    unittest.main()
