# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""One private apt, for the toolchain's .debs (deb) and the locked sources
(deb-src): apt-get and apt-cache on an archive given as text, with lists,
cache and an empty dpkg status of their own in a temporary folder, which is
what a new root sees. The machine's own apt set-up stays as it is, and none
of it is read but its proxy and keyrings (archive.private_apt_env). Its
callers say what a failure means for them; here apt only answers."""

import os
import re
import shutil
import subprocess
import tempfile

from debian.deb822 import Packages, Sources

from .archive import private_apt_env
from .errors import Stop

# apt-get update exits 0 when it could fetch nothing, unless told otherwise;
# older apts only say so.
UPDATE_FAILED = re.compile(r"^(Err:|[EW]: Failed to fetch)", re.M)


class PrivateApt:
    """apt-get and apt-cache with the archive SOURCES (deb822 text, or
    one-line sources.list lines: mmdebstrap's default), for one processor
    ARCH or this machine's; each command it runs, with what it printed, goes
    to the file LOG."""

    def __init__(self, sources, arch=None, log=None):
        self.dir = tempfile.mkdtemp(prefix="sonavi-apt-")
        self.log = log
        # None before apt-get update, then whether it read every list; and
        # the finished apt-get update, and what it printed.
        self.updated, self.update_result, self.update_output = None, None, ""
        self.env = private_apt_env(self.dir)
        self.uris = re.findall(r"^URIs:\s*(.+)$", sources, re.M)
        self.uris += re.findall(r"^deb(?:-src)?\s+(?:\[[^]]*\]\s+)?(\S+)", sources, re.M)
        for d in ("sources", "lists/partial", "cache/archives/partial"):
            os.makedirs(os.path.join(self.dir, d))
        # apt reads a file by its name: deb822 for .sources, else one-line.
        name = "archive.sources" if re.search(r"^Types:", sources, re.M) else "archive.list"
        with open(os.path.join(self.dir, "sources", name), "w", encoding="utf-8",
                  errors="surrogateescape") as f:
            f.write(sources)
        open(os.path.join(self.dir, "status"), "w").close()
        self.options = [
            "-o", "Dir::Etc::SourceList=/dev/null",
            "-o", f"Dir::Etc::SourceParts={self.dir}/sources",
            "-o", f"Dir::State::Lists={self.dir}/lists",
            "-o", f"Dir::State::status={self.dir}/status",
            "-o", f"Dir::Cache={self.dir}/cache",
            "-o", "APT::Install-Recommends=0", "-o", "Debug::NoLocking=1",
        ]
        if arch:
            self.options += ["-o", f"APT::Architecture={arch}", "-o", f"APT::Architectures={arch}"]

    def sources_file(self):
        """The file of its archive, as apt reads it."""
        folder = os.path.join(self.dir, "sources")
        return os.path.join(folder, os.listdir(folder)[0])

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, tool, *args, cwd=None):
        try:
            out = subprocess.run([tool, *self.options, *args], cwd=cwd, capture_output=True, text=True,
                                 errors="replace", env=self.env)
        except OSError as e:
            raise Stop(f"{tool}: {e.strerror}")
        if self.log:
            with open(self.log, "a", encoding="utf-8") as f:
                f.write(f"$ {tool} {' '.join(args)}\n{out.stdout}{out.stderr}")
        return out

    def update(self):
        """Reads the lists, once; whether every one was read (False offline).
        What apt printed stays in update_result and update_output."""
        if self.updated is None:
            out = self.run("apt-get", "-o", "APT::Update::Error-Mode=any", "update")
            self.update_result, self.update_output = out, out.stdout + out.stderr
            self.updated = out.returncode == 0 and not UPDATE_FAILED.search(self.update_output)
        return self.updated

    def show(self, wanted):
        """The index's paragraphs of the binary packages WANTED ((package,
        version) pairs), by pair; a pair that the index does not list is left
        out. One apt-cache call for all: each call reads the whole index."""
        out = self.run("apt-cache", "show", *(f"{p}={v}" for p, v in wanted))
        found = {}
        for p in Packages.iter_paragraphs(out.stdout, use_apt_pkg=False):
            found.setdefault((p.get("Package"), p.get("Version")), p)
        return {pair: found[pair] for pair in wanted if pair in found}

    def showsrc(self, package):
        """The versions of a source package that the lists name, each with its
        files (sha256, size, name) as the signed index has them, by
        version."""
        out = self.run("apt-cache", "showsrc", "--only-source", package)
        found = {}
        for p in Sources.iter_paragraphs(out.stdout, use_apt_pkg=False) if out.returncode == 0 else ():
            if p.get("Package") == package and "Version" in p:
                found[p["Version"]] = [(f["sha256"], int(f["size"]), f["name"])
                                       for f in p.get("Checksums-Sha256", [])]
        return found

    def simulate(self, wanted):
        """{package: version} that installing WANTED (names, name=version,
        patterns, .deb paths) into an empty root installs, as apt resolves
        it; None and apt's error when it cannot."""
        out = self.run("apt-get", "install", "--simulate", "--quiet", *wanted)
        if out.returncode != 0:
            return None, last_error(out)
        return dict(re.findall(r"^Inst (\S+) \((\S+)", out.stdout, re.M)), None


def last_error(out):
    """apt's last error or warning in OUT (a finished command), or its
    status."""
    errors = [line[3:] for line in (out.stdout + out.stderr).splitlines() if line.startswith(("E: ", "W: "))]
    return errors[-1] if errors else f"exit status {out.returncode}"
