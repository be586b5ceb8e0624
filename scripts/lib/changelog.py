# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What changed in a release, for scripts/release: the section of
CHANGELOG.md (Keep a Changelog 1.1.0) whose heading names the release,
"## [1.2.3] - YYYY-MM-DD" for the tag v1.2.3 ("## [v1.2.3] - ..." too). A
snapshot has none: it is no release, and [Unreleased] may still lag behind
its commit."""

import re

FILE = "CHANGELOG.md"
HEADING = re.compile(r"^## \[([^\]]+)\](.*)$")
# Link definitions ("[1.2.3]: <address>") end the last section.
LINK = re.compile(r"^\[[^\]]+\]:\s*\S")
DATE = re.compile(r"^ - \d{4}-\d{2}-\d{2}( \[YANKED\])?\s*$")
RELEASE = re.compile(r"^v(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$")


class Stop(Exception):
    """Why a release cannot carry its section, in one line."""


def section(text, version):
    """The section of VERSION in TEXT, its heading and entries without the
    blank lines around them; None for a snapshot. A release tag without its
    section, or with one without a date or entries, raises Stop."""
    if not RELEASE.match(version):
        return None
    bare = version[1:]
    found, body, inside = [], [], False
    for line in text.splitlines():
        heading = HEADING.match(line)
        if heading or LINK.match(line) or line.startswith("# "):
            inside = False
        if heading and heading.group(1) in (bare, version):
            found.append(line)
            inside = True
        elif inside:
            body.append(line)
    add = f"'## [{bare}] - YYYY-MM-DD' with what changed, commit it and tag that commit (git tag -d {version} first)"
    if not found:
        raise Stop(f"{FILE} has no section for {version}: add {add}")
    if len(found) > 1:
        raise Stop(f"{FILE} has {len(found)} sections for {version}: keep one")
    if not DATE.match(HEADING.match(found[0]).group(2)):
        raise Stop(f"{FILE}'s heading for {version} has no date (\"{found[0]}\"): write '## [{bare}] - YYYY-MM-DD'")
    while body and not body[0].strip():
        body.pop(0)
    while body and not body[-1].strip():
        body.pop()
    if not body:
        raise Stop(f"{FILE}'s section for {version} is empty: say what changed for users")
    return "\n".join([found[0], ""] + body) + "\n"
