# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What the lock names, to hand and checked: each locked source (get), and
the toolchain's pinned .debs (fetch_toolchain, toolchain_debs,
check_toolchain). Where a locked file is looked for, and when a fetch
enters the cache: the header of windows/sources/sourcelock.py; the
toolchain's fetch: that of toolchain.py."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile

from .apt import PrivateApt, last_error
from .archive import archive_sources
from .errors import Stop
from .lockfile import ROOT, read_lock, toolchain_list

FORWARD = "move the lock forward with scripts/update-lock"
ROOTS_FILE = os.path.join(ROOT, "windows", "packages-toolchain.txt")
# What every root has before anything is asked for: mmdebstrap's apt
# variant, the essential packages and apt.
BASE = ["?essential", "apt"]
SNAPSHOT = ('name a snapshot of Debian\'s archive that serves it in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]"), '
            "or move the lock forward (scripts/update-lock)")


# --- finding the locked files -------------------------------------------------


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def has(path, sha, size):
    return os.path.getsize(path) == size and sha256_file(path) == sha


def default_cache():
    """The cache folder that the scripts name in SONAVI_WIN_CACHE
    (scripts/lib/folders.sh), as the build root has it."""
    if not os.environ.get("SONAVI_WIN_CACHE"):
        raise Stop("SONAVI_WIN_CACHE names no cache folder (scripts/build-windows, scripts/update-lock and "
                   "scripts/release set it)")
    return os.environ["SONAVI_WIN_CACHE"]


def cache_dir(cache, name, version):
    return os.path.join(cache, "downloads", name, version)


def places(root, cache, entry):
    """Where ENTRY's files are looked for, in this order, as (what to call it,
    folder)."""
    out = [("sources/", os.path.join(root, "sources"))]
    if os.environ.get("SONAVI_SOURCES"):
        out.append(("SONAVI_SOURCES", os.path.abspath(os.environ["SONAVI_SOURCES"])))
    d = cache_dir(cache, entry.name, entry.version)
    if os.path.exists(os.path.join(d, ".complete")):
        out.append(("the cache", d))
    return out


def find_local(root, cache, entry):
    """ENTRY's files that are at hand, by name; a missing one is None. A file
    found with another size or SHA-256 stops: it is never passed over for a
    place further down."""
    found = {}
    for sha, size, name in entry.files:
        found[name] = None
        for where, folder in places(root, cache, entry):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            if not has(path, sha, size):
                raise Stop(f"{entry}: {where} holds a {name} whose SHA-256 is not the one "
                           f"{entry.shown_file()} names; replace it with the locked file "
                           f"(from the release's sources archive) or {FORWARD}")
            found[name] = path
            break
    return found


def require_complete(entry):
    if not entry.version or not entry.files:
        raise Stop(f"{entry.name}: {entry.shown_file()} names no version or files for it; "
                   f"run scripts/update-lock")
    wanted = entry.files
    if entry.kind == "debian":
        wanted = [n for _, _, n in entry.files if n.endswith(".dsc")]
    if len(wanted) != 1:
        raise Stop(f"{entry}: {entry.shown_file()} names {len(wanted)} "
                   f"{'.dsc files' if entry.kind == 'debian' else 'files'} for it, not one")


def require_dep(e):
    """A source is locked in its dependency's file: the build knows it by that
    name, and update-lock writes it there."""
    if not e.dep:
        raise Stop(f"{e.shown_file()}: {e.name}: a source is locked in its dependency's file now: "
                   f"write windows/deps/NAME.sh with its paragraph first")


# --- the sources, through a private deb-src list ------------------------------


def source_apt(release, log=None):
    """A private apt with the deb-src list of Debian's archive for RELEASE;
    its lists are read when first needed."""
    text, why = archive_sources(release, ("deb-src",))
    if why:
        raise Stop(f"this machine's apt set-up names no Debian archive to fetch sources from ({why}); "
                   f"name Debian's archive in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\")")
    return PrivateApt(text, log=log)


def update_failure(apt):
    """Why apt-get update failed, from what it printed: the first index it
    could not fetch and why, or its first error."""
    for line in apt.update_output.splitlines():
        m = re.match(r"[EW]: Failed to fetch (\S+)\s+(.+)", line)
        if m:
            return f"apt-get update could not fetch {m[1]}: {m[2]}"
        if line.startswith("E: "):
            return f"apt-get update failed: {line[3:]}"
    return "apt-get update failed (no network?)"


def download(apt, package, version, dest, dsc_only=False):
    """Fetches a source package's files (or its .dsc alone) into DEST; apt
    checks them against the signed index. Returns None, or why it could
    not."""
    apt.update()
    out = apt.run("apt-get", "source", "--download-only", *(["--dsc-only"] if dsc_only else []),
                  f"{package}={version}", cwd=dest)
    if out.returncode == 0:
        return None
    text = out.stdout + out.stderr
    if re.search(r"\b404\b", text):
        return "404 Not Found: the archive lists it but does not serve its files"
    if not apt.updated:
        return update_failure(apt)
    if "Can not find version" in text or "Unable to find a source package" in text:
        return "the archive does not list it"
    errors = [line for line in text.splitlines() if line.startswith("E: ")]
    return errors[0][3:] if errors else "apt-get failed"


def served(apt, package, version):
    """None when the archive serves the version (its .dsc is fetched to
    see), or why not."""
    with tempfile.TemporaryDirectory(prefix="sonavi-served-") as tmp:
        return download(apt, package, version, tmp, dsc_only=True)


def fetch(cache, entry, apt):
    """ENTRY's files into the cache, through a temporary folder: only all of
    them, and only with the SHA-256s that ENTRY names. Returns their paths, or
    None and why not."""
    tmp = tempfile.mkdtemp(prefix="sonavi-fetch-")
    dest = cache_dir(cache, entry.name, entry.version)
    new = None
    try:
        why = download(apt, entry.name, entry.version, tmp)
        if why:
            return None, why
        missing = [name for _, _, name in entry.files if not os.path.isfile(os.path.join(tmp, name))]
        if missing:
            return None, (f"{', '.join(missing)} missing from what apt fetched: the archive's {entry} is made of "
                          f"other files than {entry.shown_file()} names")
        for sha, size, name in entry.files:
            if not has(os.path.join(tmp, name), sha, size):
                return None, f"the archive serves a {name} whose SHA-256 is not the locked one"
        # From a file: archive apt leaves links to it: the cache keeps the
        # files themselves, which a root that does not see that path reads
        # too; checked again as copied, and put in place whole, over what
        # an earlier fetch left.
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        new = tempfile.mkdtemp(prefix=".fetch-", dir=os.path.dirname(dest))
        for sha, size, name in entry.files:
            shutil.copyfile(os.path.join(tmp, name), os.path.join(new, name))
            if not has(os.path.join(new, name), sha, size):
                return None, f"{name} changed while it was copied into the cache"
        open(os.path.join(new, ".complete"), "w").close()
        shutil.rmtree(dest, ignore_errors=True)
        os.rename(new, dest)
        new = None
        return {name: os.path.join(dest, name) for _, _, name in entry.files}, None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        if new:
            shutil.rmtree(new, ignore_errors=True)


def keep(cache, entry, paths):
    """A copy in the cache of a source found in sources/ or SONAVI_SOURCES,
    so that a later build without that folder (CI run from another place)
    finds it there. Only once every locked source is at hand: a build that
    stops leaves the cache as it was."""
    dest = cache_dir(cache, entry.name, entry.version)
    if os.path.exists(os.path.join(dest, ".complete")):
        return
    tmp = None
    try:
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        tmp = tempfile.mkdtemp(prefix=".keep-", dir=os.path.dirname(dest))
        for name, path in paths.items():
            shutil.copyfile(path, os.path.join(tmp, name))
        open(os.path.join(tmp, ".complete"), "w").close()
        shutil.rmtree(dest, ignore_errors=True)
        os.rename(tmp, dest)
    except OSError:
        # Only a convenience: the build goes on with the files where they are.
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)


def get(lock, root, cache, links, say, log=None):
    """Every locked source at hand and checked, fetched where it is not; one
    row per dependency file: (dependency, kind, .dsc or tarball, what the
    cache key calls it)."""
    entries = [e for e in read_lock(lock) if e.kind != "toolchain"]
    for e in entries:
        require_dep(e)
        require_complete(e)
    found = {e: find_local(root, cache, e) for e in entries}
    apts = {}
    try:
        for e in entries:
            if None not in found[e].values():
                continue
            if e.kind != "debian":
                missing = [n for n, p in found[e].items() if p is None]
                where = "sources/" + (", SONAVI_SOURCES" if os.environ.get("SONAVI_SOURCES") else "")
                raise Stop(f"{e} cannot be had: {', '.join(missing)} is in none of {where} or the cache; "
                           f"put it in sources/ (from the release's sources archive, or: {e.origin})")
            if e.release not in apts:
                apts[e.release] = source_apt(e.release, log)
            found[e], why = fetch(cache, e, apts[e.release])
            if why:
                raise Stop(f"{e} cannot be had: it is not at hand, and apt cannot fetch it ({why}); "
                           f"put its files in sources/ (from the release's sources archive) or {FORWARD}")
            say(f"fetched {e} with apt into the cache")
    finally:
        for apt in apts.values():
            apt.close()
    for e in entries:
        keep(cache, e, found[e])
    rows = []
    for e in entries:
        paths = found[e]
        if e.kind == "tarball":
            sha, _, name = e.files[0]
            rows.append((e.dep, e.kind, os.path.abspath(paths[name]), f"{name} sha256:{sha}"))
            continue
        dsc = [n for _, _, n in e.files if n.endswith(".dsc")]
        folders = {os.path.dirname(p) for p in paths.values()}
        if len(folders) == 1:
            path = paths[dsc[0]]
        else:
            # dpkg-source wants a package's files side by side.
            folder = os.path.join(links, e.name)
            os.makedirs(folder, exist_ok=True)
            for name, p in paths.items():
                os.symlink(os.path.abspath(p), os.path.join(folder, name))
            path = os.path.join(folder, dsc[0])
        rows.append((e.dep, e.kind, os.path.abspath(path), dsc[0][:-len(".dsc")]))
    return rows


# --- the toolchain ---------------------------------------------------------------


def toolchain_names(path=ROOTS_FILE):
    return [name for name, _ in toolchain_list(path)]


def installed(package):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status} ${Version}", package],
                             capture_output=True, text=True)
    except OSError as e:
        raise Stop(f"dpkg-query: {e.strerror}")
    status, _, version = out.stdout.partition(" ")
    return version if out.returncode == 0 and status == "installed" else None


def toolchain_debs(entries, arch):
    """'SHA256  FILE' of each toolchain package's .deb for ARCH (or "all")."""
    out = []
    for e in entries:
        if e.kind != "toolchain":
            continue
        debs = [(sha, n) for sha, _, n in e.files if n.endswith((f"_{arch}.deb", "_all.deb"))]
        if len(debs) != 1:
            raise Stop(f"{e}: windows/sources.lock names no SHA-256 of its .deb for {arch}; "
                       f"run scripts/update-lock")
        out.append(f"{debs[0][0]}  {debs[0][1]}")
    return out


def check_toolchain(entries):
    wrong = [(e, installed(e.name)) for e in entries if e.kind == "toolchain"]
    wrong = [(e, have) for e, have in wrong if have != e.version]
    if wrong:
        raise Stop("the toolchain is not the one windows/sources.lock names: "
                   + ", ".join(f"{e.name} {have or 'not installed'} (locked: {e.version})" for e, have in wrong)
                   + "; install the locked versions (apt-get install "
                   + " ".join(f"{e.name}={e.version}" for e, _ in wrong)
                   + "; a snapshot of Debian's archive keeps older ones) or " + FORWARD)


def toolchain_lists(apt):
    """Reads the lists of APT, the archive a build root is made from; stops
    when one cannot be read."""
    if not apt.update():
        raise Stop(f"apt-get update could not read Debian's archive ({', '.join(apt.uris) or 'none named'}): "
                   f"{last_error(apt.update_result)}; the build root is made once with the network, "
                   f"then reused offline")


def brought_in(apt, toolchain):
    """{package: version} of what installing TOOLCHAIN brings into a new root
    beyond its base system, TOOLCHAIN's own packages among them."""
    def simulated(wanted):
        chosen, why = apt.simulate(wanted)
        if why:
            raise Stop(f"apt cannot install the toolchain from Debian's archive: {why}")
        return chosen

    base = simulated(BASE)
    return {p: v for p, v in simulated(BASE + list(toolchain)).items() if p not in base}


def fetch_toolchain(sources, dest, arch, lock, roots_file=ROOTS_FILE, log=None):
    """toolchain.py fetch, as its header says, with SOURCES the text of the
    archive's file: the checked .debs' paths."""
    entries = [e for e in read_lock(lock) if e.kind == "toolchain"]
    pinned = {e.name: e for e in entries}
    unpinned = [n for n in toolchain_names(roots_file) if n not in pinned]
    if unpinned:
        raise Stop(f"windows/sources.lock does not pin {', '.join(unpinned)}, which the toolchain "
                   f"(windows/packages-toolchain.txt) is made of: run scripts/update-lock")
    files = {e.name: tuple(line.split("  ")) for e, line in zip(entries, toolchain_debs(entries, arch))}
    apt = PrivateApt(sources, arch, log)
    try:
        toolchain_lists(apt)
        listed = apt.show([(e.name, e.version) for e in entries])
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
