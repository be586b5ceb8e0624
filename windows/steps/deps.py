# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The dependency files, windows/deps/NAME.sh, for the Python checks and the
notices: read through windows/steps/deps.sh, the same reader the build
uses, so that both see the same values."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "deps.sh")
DEPS_DIR = os.path.join(os.path.dirname(HERE), "deps")


class Dependency:
    """One dependency file's fields: each a list of words, as its arrays
    hold them."""

    def __init__(self, name, fields):
        self.name = name
        self.fields = fields

    def path(self):
        return os.path.join(DEPS_DIR, f"{self.name}.sh")

    def locked(self):
        """Its locked source (windows/sources/sourcelock.py's Entry)."""
        sys.path.insert(0, os.path.join(os.path.dirname(HERE), "sources"))
        import sourcelock
        try:
            entries = sourcelock.read_lock(self.path())
        except sourcelock.Stop as e:
            raise SystemExit(str(e))
        if len(entries) != 1:
            raise SystemExit(f"windows/deps/{self.name}.sh locks {len(entries)} sources; it locks one")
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

    def plugin_rows(self):
        """{plugin: (archive, class, interface, keys)} of the plugins listed."""
        facts = {r[0]: r[1:] for r in self.rows("plugin_facts")}
        missing = [p for p in self.plugins() if p not in facts]
        if missing:
            raise SystemExit(f"windows/deps/{self.name}.sh lists {', '.join(missing)} in plugins "
                             "but has no line for it in plugin_facts")
        return {p: facts[p][:4] for p in self.plugins()}


def _run(*args):
    out = subprocess.run(["bash", READER, *args], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(out.stderr.strip() or f"{READER} {' '.join(args)} failed")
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
    """(plugin archive, the module's own copy, source name) of each image-format
    plugin that links a library of the chain (qtimageformats' plugin_links)."""
    all_deps = load()
    module = all_deps["qtimageformats"]
    archives = {r[0]: r[1] for r in module.rows("plugin_facts")}
    return [(archives[plugin], copy, all_deps[dep].locked().name)
            for plugin, dep, copy in module.rows("plugin_links")]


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
        raise SystemExit(f"{READER} dump printed what is not NAME, FIELD, VALUE records")
    for name, field, value in zip(words[0::3], words[1::3], words[2::3]):
        fields[name].setdefault(field, []).append(value)
    return {n: Dependency(n, fields[n]) for n in wanted}
