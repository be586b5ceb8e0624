# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What stops a command: every layer raises it, the scripts catch it."""

import contextlib
import sys


class Stop(Exception):
    """What stops the command, in one line."""


class UnknownName(Stop):
    """A name the lock has no entry of: a usage error (exit status 2)."""


@contextlib.contextmanager
def exits(name=None):
    """How a script catches it: `with errors.exits("NAME"):` around what it
    runs. A Stop inside ends the process with its line on stderr, after
    "NAME: " when a name is given, and exit status 1 (2 for UnknownName);
    anything else goes through."""
    try:
        yield
    except Stop as e:
        line = f"{name}: {e}" if name else str(e)
        if isinstance(e, UnknownName):
            print(line, file=sys.stderr)
            sys.exit(2)
        sys.exit(line)
