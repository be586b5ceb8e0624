# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The dependency files, windows/deps/NAME.sh, for the Python checks and the
notices: read through windows/steps/deps.sh, the same reader the build
uses, so that both see the same values."""

import os
import subprocess

from .errors import Stop
from .lockfile import read_lock

WINDOWS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
READER = os.path.join(WINDOWS, "steps", "deps.sh")
DEPS_DIR = os.path.join(WINDOWS, "deps")


class Copy:
    """One line of a file's bundled: a copy of a library in a Qt module's
    source (the fields are explained in windows/deps/README.md)."""

    KEYS = ("ids", "uses", "system", "in", "archive", "for", "absent")

    def __init__(self, dependency, row):
        words = row.split()
        if len(words) < 3:
            raise Stop(f"windows/deps/{dependency.name}.sh: bundled line \"{row}\" lacks "
                       "its folder, name or what keeps it out")
        self.folder, self.library = words[:2]
        given = {}
        rest = words[2:]
        while rest and "=" in rest[0]:
            key, _, value = rest.pop(0).partition("=")
            if key not in self.KEYS:
                raise Stop(f"windows/deps/{dependency.name}.sh: bundled line \"{row}\" has "
                           f"{key}=, which is none of {', '.join(self.KEYS)}")
            given[key] = value
        self.keeps_out = " ".join(rest)
        self.ids = given["ids"].split(",") if given.get("ids") else []
        self.uses, self.system = given.get("uses"), given.get("system")
        self.archive, self.stands_in = given.get("archive"), given.get("for")
        self.absent = given.get("absent")
        where = given.get("in")
        facts = {r[0]: r[1] for r in dependency.rows("plugin_facts")}
        # A plugin by its name in plugins; a Qt library as it is.
        self.plugin = where if where in facts else None
        self.linked_by = facts.get(where, where)

    def compiled(self, on):
        """Whether Qt compiles the copy in, ON(feature) saying what its
        configuration has (asked in this order, and only as needed)."""
        return (not self.uses or on(self.uses)) and not (self.system and on(self.system))


class Dependency:
    """One dependency file's fields: each a list of words, as its arrays
    hold them."""

    def __init__(self, name, fields):
        self.name = name
        self.fields = fields

    def path(self):
        return os.path.join(DEPS_DIR, f"{self.name}.sh")

    def locked(self):
        """Its locked source (lockfile's Entry)."""
        entries = read_lock(self.path())
        if len(entries) != 1:
            raise Stop(f"windows/deps/{self.name}.sh locks {len(entries)} sources; it locks one")
        return entries[0]

    def get(self, field):
        return self.fields.get(field, [])

    def one(self, field):
        values = self.get(field)
        return values[0] if values else ""

    def plugins(self):
        """The plugins its file lists, by name."""
        return self.one("plugins").split()

    def rows(self, field):
        """A field whose words are rows of words, as lists."""
        return [row.split() for row in self.get(field)]

    def copies(self):
        """Its bundled lines, as Copy records."""
        return [Copy(self, row) for row in self.get("bundled")]

    def plugin_rows(self):
        """{plugin: (archive, class, interface, keys)} of the plugins listed."""
        facts = {r[0]: r[1:] for r in self.rows("plugin_facts")}
        missing = [p for p in self.plugins() if p not in facts]
        if missing:
            raise Stop(f"windows/deps/{self.name}.sh lists {', '.join(missing)} in plugins "
                       "but has no line for it in plugin_facts")
        return {p: facts[p][:4] for p in self.plugins()}


def _run(*args):
    out = subprocess.run(["bash", READER, *args], capture_output=True, text=True)
    if out.returncode != 0:
        raise Stop(out.stderr.strip() or f"{READER} {' '.join(args)} failed")
    return out.stdout


def names():
    return _run("names").split()


def image_format_interface():
    """The interface that Qt's image-format plugins implement (flags.sh)."""
    return _run("image-format-interface").strip()


_LOADED = {}
_BY_SOURCE = {}


def by_source(source):
    """The dependency that locks the source named SOURCE (libpng1.6), or None
    (a toolchain package, a test's fixture)."""
    if not _BY_SOURCE:
        _BY_SOURCE.update({d.locked().name: d for d in load().values()})
    return _BY_SOURCE.get(source)


def plugin_links():
    """(plugin archive, the folder of the module's own copy, source name) of
    each plugin listed that links a library of the chain instead of its
    module's copy: the copies of the files' bundled whose "in" is a plugin
    and whose use no Qt feature decides."""
    links = []
    for d in load().values():
        archives = {p: facts[0] for p, facts in d.plugin_rows().items()}
        for copy in d.copies():
            if copy.stands_in and copy.plugin and not copy.system and copy.plugin in archives:
                links.append((archives[copy.plugin], copy.folder, named(copy.stands_in, d).locked().name))
    return links


def with_builder(builder):
    """The dependencies that BUILDER builds, in build order."""
    return [d for d in load().values() if d.one("builder") == builder]


def qtbase():
    """The dependency that Qt's configure builds: Qt Core, Gui, Widgets."""
    found = with_builder("qtbase")
    if len(found) != 1:
        raise Stop(f"windows/steps/deps.sh: DEPS_ORDER has {len(found)} dependencies with "
                   "builder=qtbase; the chain builds one Qt")
    return found[0]


def libraries():
    """The dependencies that are libraries of the chain, not Qt's modules."""
    return [d for d in load().values() if d.one("builder") not in ("qtbase", "qt-module")]


def named(name, by):
    """The dependency NAME, which dependency BY's file names."""
    found = load().get(name)
    if found is None:
        raise Stop(f"windows/deps/{by.name}.sh names the dependency {name}, which is not in "
                   "DEPS_ORDER (windows/steps/deps.sh)")
    return found


def load(wanted=None):
    """{name: Dependency} of every dependency (or those WANTED), in build order."""
    key = tuple(wanted or ())
    if key not in _LOADED:
        _LOADED[key] = _load(list(wanted) if wanted else names())
    return _LOADED[key]


def _load(wanted):
    fields = {n: {} for n in wanted}
    # Records of three NUL-ended strings: NAME, FIELD, VALUE.
    words = _run("dump", *wanted).split("\0")
    if words.pop() != "" or len(words) % 3:
        raise Stop(f"{READER} dump printed what is not NAME, FIELD, VALUE records")
    for name, field, value in zip(words[0::3], words[1::3], words[2::3]):
        fields[name].setdefault(field, []).append(value)
    return {n: Dependency(n, fields[n]) for n in wanted}
