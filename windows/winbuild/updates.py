# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""scripts/update-lock: the lock against what Debian's stable releases serve.
update is sourcelock.py update, and with check (check_for_updates) update
--check: the script's header says what each does. repin_toolchain pins the
toolchain anew."""

import os
import re
import subprocess
import tempfile

from debian.changelog import Changelog
from debian.debian_support import Version

from .apt import PrivateApt
from .archive import archive_sources
from .errors import Stop, UnknownName
from .fetching import ROOTS_FILE, brought_in, cache_dir, fetch, has, require_dep, served, source_apt, \
    toolchain_lists, toolchain_names, update_failure
from .lockfile import BUILD_ROOT_RELEASE, RELEASES, TOOLCHAIN_ARCHES, Entry, lock_files, parse_lock, read_text, \
    release_name, shown_lock, shown_path, write_lock

# update --check's status when it could not check: apart from 2, an unknown
# name, and 0, checked.
COULD_NOT_CHECK = 3
# An apt entry's fields that narrow its processors.
ARCH_FIELDS = ("Architectures", "Architectures-Add", "Architectures-Remove")


def cves_between(changelog_text, old, new):
    """The CVE ids that the changelog's entries after OLD up to NEW name."""
    ids = []
    for block in Changelog(changelog_text, strict=False):
        v = Version(str(block.version))
        if v > Version(new):
            continue
        if old and v <= Version(old):
            break
        for cve in re.findall(r"CVE-\d{4}-\d{4,}", "\n".join(block.changes())):
            if cve not in ids:
                ids.append(cve)
    return ids


def source_changelog(dsc):
    with tempfile.TemporaryDirectory(prefix="sonavi-changelog-") as tmp:
        out = subprocess.run(["dpkg-source", "--skip-patches", "-x", dsc, os.path.join(tmp, "src")],
                             capture_output=True, text=True)
        path = os.path.join(tmp, "src", "debian", "changelog")
        if out.returncode != 0 or not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()


def change_line(e, old, changelog):
    if old == e.version:
        return f"  {e.name}: {old} (unchanged)"
    if not old:
        return f"  {e.name}: {e.version} (new)"
    if changelog is None:
        cves = "its changelog could not be read"
    else:
        ids = cves_between(changelog, old, e.version)
        cves = ", ".join(ids) if ids else "no CVE named in Debian's changelog"
    return f"  {e.name}: {old} -> {e.version}: {cves}"


def newer_listed(e, apts):
    """The versions newer than E's that the releases' lists name, newest
    first, as (version, files, release); a version in two releases counts as
    the older release's."""
    found = {}
    for release, apt in apts.items():
        for version, files in apt.showsrc(e.name).items():
            if not e.version or Version(version) > Version(e.version):
                found.setdefault(version, (files, release))
    return sorted(((v, f, r) for v, (f, r) in found.items()), key=lambda t: Version(t[0]), reverse=True)


def move_forward(e, apts, cache):
    """E at the newest version that one of the releases serves, that
    version's changelog, and the newer versions passed over as ("VERSION
    (Debian N)", why): the archive may list a version before it serves its
    files. E itself when nothing newer is served."""
    passed = []
    for version, files, release in newer_listed(e, apts):
        new = Entry(e.kind, e.name, version, e.why, e.origin, files, release, e.file, e.dep)
        folder = cache_dir(cache, e.name, version)
        paths = {n: os.path.join(folder, n) for _, _, n in files}
        if not (os.path.exists(os.path.join(folder, ".complete"))
                and all(os.path.isfile(paths[n]) and has(paths[n], s, z) for s, z, n in files)):
            paths, why = fetch(cache, new, apts[release])
            if why:
                passed.append((f"{version} ({release_name(release)})", why))
                continue
        dsc = next(p for n, p in paths.items() if n.endswith(".dsc"))
        return new, source_changelog(dsc), passed
    if not e.version:
        raise Stop(f"{e.name}: apt can fetch no version of it")
    return e, None, passed


def named(entries, names, shown):
    """The entries that NAMES name, in the lock's order; every one without
    names."""
    if not names:
        return list(entries)
    # A source is named by its own name (libpng1.6) or its dependency's (libpng).
    names = [next((e.name for e in entries if e.dep and e.dep == n), n) for n in names]
    unknown = [n for n in dict.fromkeys(names) if n not in {e.name for e in entries}]
    if unknown:
        def listed(e):
            return f"{e.name} ({e.dep})" if e.dep and e.dep != e.name else e.name
        kinds = (("debian", "the sources"), ("tarball", "the tarball"), ("toolchain", "the toolchain's packages"))
        has = [f"{what} {', '.join(listed(e) for e in entries if e.kind == kind)}" for kind, what in kinds
               if any(e.kind == kind for e in entries)]
        raise UnknownName(f"{shown} have no entry named {', '.join(unknown)}; they name {'; '.join(has)}; "
                          f"a new source needs its file, windows/deps/NAME.sh, first")
    return [e for e in entries if e.name in names]


def toolchain_pins(sources, names, versions, pinned, log=None):
    """The lock's toolchain entries for the archive in SOURCES: of what the
    packages NAMES (windows/packages-toolchain.txt's) at VERSIONS (name:
    version; the newest listed where there is none) bring in, those of
    PINNED, each with its .deb for every processor of TOOLCHAIN_ARCHES, as
    (name, version, files): NAMES first, in their order, then the rest by
    name. Also the names of what they bring in that is not pinned."""
    found, floating = {}, set()
    for arch in TOOLCHAIN_ARCHES:
        apt = PrivateApt(sources, arch, log)
        try:
            toolchain_lists(apt)
            wanted = [f"{n}={versions[n]}" if n in versions else n for n in names]
            chosen = brought_in(apt, wanted)
            floating |= {p for p in chosen if p not in pinned}
            chosen = {p: v for p, v in chosen.items() if p in pinned}
            listed = apt.show(list(chosen.items()))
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


def repin_toolchain(entries, toolchain_file):
    """The toolchain's entries anew, with a line for each: the packages of
    packages-toolchain.txt at the versions the lock gives them (moved by
    hand), and the other packages the lock pins at the versions apt installs
    with them, each .deb pinned by content as Debian 12's index lists it.
    What else the toolchain brings in is not pinned: it floats with the
    archive, and each build records it (build-root.buildinfo)."""
    old = {e.name: e for e in entries if e.kind == "toolchain"}
    roots = toolchain_names(toolchain_file or ROOTS_FILE)
    # A pin says why it shapes the executable; a package without one is
    # pinned only once someone has written it.
    unsaid = [n for n in roots if not (old.get(n) and old[n].why)]
    if unsaid:
        raise Stop(f"windows/sources.lock has no paragraph with a Why for {', '.join(unsaid)}, which the toolchain "
                   f"(windows/packages-toolchain.txt) is made of: add one (Package: NAME, Why: what of the "
                   f"executable it shapes), then run scripts/update-lock again")
    text, why = archive_sources(BUILD_ROOT_RELEASE, ("deb",), without=ARCH_FIELDS)
    if why:
        raise Stop(f"no Debian archive to pin the toolchain from ({why})")
    wanted = roots + sorted(n for n in old if n not in roots)
    pins, floating = toolchain_pins(text, roots, {n: old[n].version for n in roots if old[n].version}, wanted)
    out, lines = [], []
    for name, version, files in pins:
        was, e = old.get(name), old[name]
        out.append(Entry("toolchain", name, version, e.why, e.origin, files))
        how = "moved by hand" if name in roots else "the version apt installs with the toolchain"
        if not was.version or was.version != version:
            how += f"; was {was.version or 'not locked'}"
        lines.append(f"  {name}: {version} (the build root's toolchain: {how}; "
                     f"the SHA-256 of its .deb for {', '.join(TOOLCHAIN_ARCHES)} written)")
    for name in sorted(set(old) - {e.name for e in out}):
        lines.append(f"  {name}: {old[name].version} (the build root's toolchain no longer brings it in: "
                     f"taken out of the lock)")
    if floating:
        lines.append(f"  not pinned, at what the archive serves (each build records them in "
                     f"build-windows/build-root.buildinfo): {', '.join(sorted(floating))}")
    return out, lines


def update(lock, names, check=False, cache=None, toolchain_file=None):
    """scripts/update-lock on the lock LOCK; with CHECK, only its report
    (check_for_updates), and the status it returns."""
    texts = {p: read_text(p) for p in lock_files(lock)}
    entries = [e for p, text in texts.items() for e in parse_lock(text, p)]
    moving = named(entries, names, shown_lock(lock))
    if not check:
        for e in moving:
            if e.kind != "toolchain":
                require_dep(e)
    sources = [e for e in moving if e.kind == "debian"]
    # Apt's lists of both releases, where a source moves.
    apts = {}
    try:
        for release in RELEASES if sources else ():
            apts[release] = source_apt(release)
        if check:
            online = not sources or all([apt.update() for apt in apts.values()])
            return check_for_updates(moving, apts, online, bool(names))
        failed = [apt for apt in apts.values() if not apt.update()]
        if failed:
            raise Stop(f"{update_failure(failed[0])}; the lock stays as it is")
        lines, result = [], list(entries)
        # Naming one of its packages moves the toolchain as a whole: apt's
        # resolver chooses them together.
        if not names or any(e.kind == "toolchain" for e in moving):
            pins, lines = repin_toolchain(entries, toolchain_file)
            result = [e for e in entries if e.kind != "toolchain"] + pins
        for e in moving:
            if e.kind == "tarball":
                lines.append(f"  {e.name}: {e.version} (a tarball: moved by hand, see its Origin)")
            elif e.kind == "debian":
                new, changelog, passed = move_forward(e, apts, cache)
                if new is e:
                    why = ("nothing newer is served (" + "; ".join(f"{v}: {why}" for v, why in passed) + ")"
                           if passed else "nothing newer is listed")
                    lines.append(f"  {e.name}: {e.version} ({release_name(e.release)}), not moved: {why}")
                    continue
                for version, why in passed:
                    print(f"update-lock: {e.name} {version} is listed but cannot be fetched: {why}; passed over")
                result[result.index(e)] = new
                lines.append(change_line(new, e.version, changelog))
    finally:
        for apt in apts.values():
            apt.close()
    # Each file gets its own entries; the toolchain's new pins go into the
    # lock itself.
    written = [shown_path(p) for p, text in texts.items()
               if write_lock(p, text, [e for e in result if (e.file or lock) == p])]
    if written:
        print(f"update-lock: {', '.join(written)} written; old -> new version and the CVE ids "
              "Debian's changelogs name between them:")
    else:
        print("update-lock: the lock stays as it is:")
    print("\n".join(lines))


def check_for_updates(entries, apts, online, named_only=False):
    """Prints, per Debian source of ENTRIES, the newer versions that Debian 12
    and 13 list, and whether the archive serves them; it only reports, and
    reads nothing of this machine's own release. A named tarball or
    toolchain package gets a line that says how it moves. Returns
    COULD_NOT_CHECK when the lists could not be read, after a line that says
    why."""
    if not online:
        why = next((update_failure(apt) for apt in apts.values() if apt.updated is False),
                   "apt-get update failed (no network?)")
        print(f"update-lock: could not check the Debian sources: {why}")
        return COULD_NOT_CHECK
    print("update-lock: the Debian sources against what Debian's stable releases list "
          "(scripts/update-lock moves each to the newest that is served):")
    for e in entries:
        if e.kind == "tarball" and named_only:
            print(f"  {e.name}: {e.version} (a tarball: moved by hand, see its Origin)")
        elif e.kind == "toolchain" and named_only:
            print(f"  {e.name}: {e.version} (the build root's toolchain: not checked; "
                  f"scripts/update-lock {e.name} pins the toolchain anew)")
        if e.kind != "debian":
            continue
        here = f"  {e.name}: {e.version} ({release_name(e.release)}) locked"
        newer = newer_listed(e, apts)
        if not newer:
            print(f"{here}; nothing newer listed")
            continue
        served_, unserved = [], []
        for version, _, release in newer:
            why = served(apts[release], e.name, version)
            (unserved if why else served_).append(f"{version} ({release_name(release)})")
        parts = []
        if served_:
            parts.append("newer and served: " + ", ".join(served_))
        if unserved:
            parts.append("listed but not served: " + ", ".join(unserved))
        print(f"{here}; " + "; ".join(parts))
