# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What stops a command: every layer raises it, the scripts catch it."""


class Stop(Exception):
    """What stops the command, in one line."""


class UnknownName(Stop):
    """A name the lock has no entry of: a usage error (exit status 2)."""
