# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What changed in a release, for scripts/release: the section of
CHANGELOG.md (Keep a Changelog 1.1.0) whose heading names the release,
"## [1.2.3] - YYYY-MM-DD" for the tag v1.2.3 ("## [v1.2.3] - ..." too). A
snapshot has none: it is no release, and [Unreleased] may still lag behind
its commit.

The section goes to German users as NEUIGKEITEN.txt: the headings of Keep a
Changelog's six kinds of change are given in German there, while
CHANGELOG.md keeps them in English for its tools."""

import re

FILE = "CHANGELOG.md"
HEADING = re.compile(r"^## \[([^\]]+)\](.*)$")
# Link definitions ("[1.2.3]: <address>") end the last section.
LINK = re.compile(r"^\[[^\]]+\]:\s*\S")
DATE = re.compile(r"^ - \d{4}-\d{2}-\d{2}( \[YANKED\])?\s*$")
RELEASE = re.compile(r"^v(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$")
KIND = re.compile(r"^### (.*?)\s*$")
# A heading outside these is refused rather than shown to users in English:
# most likely a slip ("Fixes"), and tools that read the changelog know only these.
KINDS = {
    "Added": "Neu",
    "Changed": "Geändert",
    "Deprecated": "Veraltet",
    "Removed": "Entfernt",
    "Fixed": "Behoben",
    "Security": "Sicherheit",
}


class Stop(Exception):
    """Why a release cannot carry its section, in one line."""


def section(text, version):
    """The section of VERSION in TEXT, its heading and entries without the
    blank lines around them, the kinds of change headed in German; None for
    a snapshot. A release tag without its section, or with one without a date
    or entries, or with a heading of a kind not among KINDS, raises Stop."""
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
    for i, line in enumerate(body):
        kind = KIND.match(line)
        if kind:
            if kind.group(1) not in KINDS:
                raise Stop(f"{FILE}'s section for {version} has the heading \"{line.rstrip()}\": "
                           f"write one of {', '.join(KINDS)}")
            body[i] = f"### {KINDS[kind.group(1)]}"
    return "\n".join([found[0], ""] + body) + "\n"
