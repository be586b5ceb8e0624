#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The build root's toolchain at exactly the .debs that windows/sources.lock
pins, with apt's own tools.

  toolchain.py fetch [--arch ARCH] [--lock FILE] [--toolchain FILE] [--log FILE]
                     SOURCES DIR
      downloads each locked .deb (apt-get download at its version) from the
      archive in the file SOURCES (deb822, or one-line sources.list lines:
      the archive the root is made from) into DIR, checks
      them with sha256sum --check --strict, and checks that apt can install
      them from that archive. Prints the checked files' paths, one per line,
      for mmdebstrap's --include; or one line that says what stops it (exit
      status 1).

The packages named in windows/packages-toolchain.txt are the toolchain.
windows/sources.lock pins them and those of the packages they bring in that
shape the executable, each with its Why; scripts/update-lock moves those
pins (toolchain_pins). The rest of what they bring in (the libraries CMake
and Python use for networking, TLS, archives and databases, and Python
itself) is not pinned: apt installs what the archive serves, so a security
update of one never stops a build, and each build records the versions in
build-windows/build-root.buildinfo.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sourcelock  # noqa: E402
from sourcelock import Stop  # noqa: E402

ROOTS_FILE = os.path.join(sourcelock.ROOT, "windows", "packages-toolchain.txt")
# What every root has before anything is asked for: mmdebstrap's apt
# variant, the essential packages and apt.
BASE = ["?essential", "apt"]
SNAPSHOT = ('name a snapshot of Debian\'s archive that serves it in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]"), '
            "or move the lock forward (scripts/update-lock)")


def toolchain_names(path=ROOTS_FILE):
    with open(path, encoding="utf-8") as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("#")]


class PrivateApt:
    """apt-get and apt-cache for one processor with the archive SOURCES
    (deb822 text), and lists, cache and an empty dpkg status of their own:
    what a new root sees. The machine's own apt set-up stays as it is, and
    none of it is read but its proxy and keyrings
    (debianarchive.private_apt_env)."""

    def __init__(self, sources, arch, log=None):
        import debianarchive
        self.dir = tempfile.mkdtemp(prefix="sonavi-toolchain-apt-")
        self.arch, self.log = arch, log
        self.env = debianarchive.private_apt_env(self.dir)
        self.uris = re.findall(r"^URIs:\s*(.+)$", sources, re.M)
        for d in ("sources", "lists/partial", "cache/archives/partial"):
            os.makedirs(os.path.join(self.dir, d))
        # deb822 from apt's own entries, or mmdebstrap's default in one-line
        # form.
        name = "archive.sources" if re.search(r"^Types:", sources, re.M) else "archive.list"
        self.uris += re.findall(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)", sources, re.M)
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
            "-o", f"APT::Architecture={arch}", "-o", f"APT::Architectures={arch}",
            "-o", "APT::Install-Recommends=0", "-o", "Debug::NoLocking=1",
        ]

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
        out = self.run("apt-get", "-o", "APT::Update::Error-Mode=any", "update")
        if out.returncode != 0:
            raise Stop(f"apt-get update could not read Debian's archive ({', '.join(self.uris) or 'none named'}): "
                       f"{last_error(out)}; the build root is made once with the network, then reused offline")

    def listed(self, wanted):
        """The index's paragraphs of WANTED ((package, version) pairs), by
        pair; a pair that the index does not list is left out. One apt-cache
        call for all: each call reads the whole index."""
        out = self.run("apt-cache", "show", *(f"{p}={v}" for p, v in wanted))
        found = {}
        for p in sourcelock.paragraphs(out.stdout.splitlines()):
            found.setdefault((p.get("Package"), p.get("Version")), p)
        return {pair: found[pair] for pair in wanted if pair in found}

    def simulate(self, wanted):
        """{package: version} that installing WANTED (names, name=version,
        patterns, .deb paths) into an empty root installs, as apt resolves
        it."""
        out = self.run("apt-get", "install", "--simulate", "--quiet", *wanted)
        if out.returncode != 0:
            raise Stop(f"apt cannot install the toolchain from Debian's archive: {last_error(out)}")
        return dict(re.findall(r"^Inst (\S+) \((\S+)", out.stdout, re.M))


def last_error(out):
    errors = [line[3:] for line in (out.stdout + out.stderr).splitlines() if line.startswith(("E: ", "W: "))]
    return errors[-1] if errors else f"exit status {out.returncode}"


def brought_in(apt, toolchain):
    """{package: version} of what installing TOOLCHAIN brings into a new root
    beyond its base system, TOOLCHAIN's own packages among them."""
    base = apt.simulate(BASE)
    return {p: v for p, v in apt.simulate(BASE + list(toolchain)).items() if p not in base}


def fetch(sources, dest, arch, lock=sourcelock.LOCK, roots_file=ROOTS_FILE, log=None):
    entries = [e for e in sourcelock.read_lock(lock) if e.kind == "toolchain"]
    pinned = {e.name: e for e in entries}
    unpinned = [n for n in toolchain_names(roots_file) if n not in pinned]
    if unpinned:
        raise Stop(f"windows/sources.lock does not pin {', '.join(unpinned)}, which the toolchain "
                   f"(windows/packages-toolchain.txt) is made of: run scripts/update-lock")
    files = {e.name: tuple(line.split("  ")) for e, line in zip(entries, sourcelock.toolchain_debs(entries, arch))}
    apt = PrivateApt(sources, arch, log)
    try:
        apt.update()
        listed = apt.listed([(e.name, e.version) for e in entries])
        for e in entries:
            if (e.name, e.version) not in listed:
                raise Stop(f"Debian's archive ({', '.join(apt.uris) or 'mmdebstrap’s default'}) does not list "
                           f"{e.name} {e.version}, which windows/sources.lock pins: {SNAPSHOT}")
        os.makedirs(dest, exist_ok=True)
        out = apt.run("apt-get", "download", *(f"{e.name}={e.version}" for e in entries), cwd=dest)
        if out.returncode != 0:
            # Which one: each is fetched alone until one fails.
            for e in entries:
                one = apt.run("apt-get", "download", f"{e.name}={e.version}", cwd=dest)
                if one.returncode != 0:
                    raise Stop(f"{e.name} {e.version}: Debian's archive lists it but does not serve it "
                               f"({last_error(one)}): {SNAPSHOT}")
        # apt-get download writes an epoch as %3a; the lock names the files
        # as the archive's pool does.
        for e in entries:
            got = [n for n in os.listdir(dest) if n.startswith(f"{e.name}_") and n.endswith(".deb")]
            if len(got) != 1:
                raise Stop(f"{e.name} {e.version}: apt-get download left {len(got)} .debs of it, not one")
            os.rename(os.path.join(dest, got[0]), os.path.join(dest, files[e.name][1]))
        with open(os.path.join(dest, "SHA256SUMS"), "w", encoding="utf-8") as f:
            f.write("".join(f"{sha}  {name}\n" for sha, name in files.values()))
        check = subprocess.run(["sha256sum", "--check", "--strict", "--quiet", "SHA256SUMS"], cwd=dest,
                               capture_output=True, text=True)
        if check.returncode != 0:
            missing = [line.rsplit(": ", 1)[0] for line in check.stdout.splitlines()
                       if line.endswith(": FAILED open or read")]
            if missing:
                raise Stop(f"{', '.join(missing)}: missing from what apt-get download left (sha256sum --check); "
                           f"nothing was installed")
            failed = [line.split(":")[0] for line in check.stdout.splitlines() if line.endswith("FAILED")]
            raise Stop(f"{', '.join(failed) or 'the toolchain’s .debs'}: not the SHA-256 that windows/sources.lock "
                       f"names (sha256sum --check); nothing was installed")
        paths = [os.path.join(os.path.abspath(dest), name) for _, name in files.values()]
        # The pinned files and what floats beside them must install together,
        # before mmdebstrap is asked to.
        brought_in(apt, paths)
        return paths
    finally:
        apt.close()


def toolchain_pins(sources, names, versions, pinned, log=None):
    """The lock's toolchain entries for the archive in SOURCES: of what the
    packages NAMES (windows/packages-toolchain.txt's) at VERSIONS (name:
    version; the newest listed where there is none) bring in, those of
    PINNED, each with its .deb for every processor of
    sourcelock.TOOLCHAIN_ARCHES, as (name, version, files): NAMES first, in
    their order, then the rest by name. Also the names of what they bring in
    that is not pinned."""
    found, floating = {}, set()
    for arch in sourcelock.TOOLCHAIN_ARCHES:
        apt = PrivateApt(sources, arch, log)
        try:
            apt.update()
            wanted = [f"{n}={versions[n]}" if n in versions else n for n in names]
            chosen = brought_in(apt, wanted)
            floating |= {p for p in chosen if p not in pinned}
            chosen = {p: v for p, v in chosen.items() if p in pinned}
            listed = apt.listed(list(chosen.items()))
            for package, version in chosen.items():
                if found.get(package, (version,))[0] != version:
                    raise Stop(f"{package}: apt chooses {found[package][0]} for one processor and {version} "
                               f"for {arch}")
                p = listed[(package, version)]
                deb = (p["SHA256"], int(p["Size"]), os.path.basename(p["Filename"]))
                files = found.setdefault(package, (version, []))[1]
                if deb not in files:
                    files.append(deb)
        finally:
            apt.close()
    order = [n for n in names if n in found] + sorted(p for p in found if p not in names)
    return [(p, found[p][0], sorted(found[p][1], key=lambda f: f[2])) for p in order], floating


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("command", choices=["fetch"])
    ap.add_argument("sources")
    ap.add_argument("dir")
    ap.add_argument("--arch")
    ap.add_argument("--lock", default=sourcelock.LOCK)
    ap.add_argument("--toolchain", default=ROOTS_FILE, help="the toolchain's package list")
    ap.add_argument("--log")
    args = ap.parse_args()
    arch = args.arch or subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                       text=True).stdout.strip()
    try:
        with open(args.sources, encoding="utf-8", errors="surrogateescape") as f:
            sources = f.read()
        for path in fetch(sources, args.dir, arch, args.lock, args.toolchain, args.log):
            print(path)
    except Stop as e:
        print(e)
        sys.exit(1)


if __name__ == "__main__":
    main()
