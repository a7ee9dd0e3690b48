#!/usr/bin/env python3
"""fxen.exe's console password prompt under wine64 through a pseudo-terminal: the
console's wide input, typed in Cyrillic, asked twice without echo, gives the same key as
the same password from the environment; Ctrl-C at the prompt ends with 130."""
import os
import shutil
import sys
import tempfile
import unittest

import pexpect

FXEN = os.path.abspath(sys.argv.pop(1))
PASSWORD = "пароль консоли"


class ConsolePrompt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="fxen_wine_prompt_")
        self.plain = os.urandom(1000)
        with open(os.path.join(self.dir, "a.bin"), "wb") as f:
            f.write(self.plain)
        self.env = dict(os.environ, LANG="C.UTF-8")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def spawn(self, *args):
        return pexpect.spawn("wine64", [FXEN, *args], cwd=self.dir, env=self.env, timeout=60, encoding="utf-8")

    def test_typed_password_is_the_same_key_as_from_the_environment(self):
        child = self.spawn("encrypt", "a.bin")
        child.expect("Password:")
        child.send(PASSWORD + "\r")
        child.expect("Repeat")
        child.send(PASSWORD + "\r")
        child.expect(pexpect.EOF)
        self.assertNotIn("пароль", child.before)
        child.close()
        self.assertEqual(child.exitstatus, 0)

        self.env["P"] = PASSWORD
        child = self.spawn("decrypt", "--pass-env", "P", "a.bin.fxen")
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)
        with open(os.path.join(self.dir, "a.bin"), "rb") as f:
            self.assertEqual(f.read(), self.plain)

    def test_ctrl_c_at_the_prompt(self):
        child = self.spawn("encrypt", "a.bin")
        child.expect("Password:")
        child.send("half")
        child.sendintr()
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 130)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "a.bin.fxen")))


if __name__ == "__main__":
    unittest.main()
