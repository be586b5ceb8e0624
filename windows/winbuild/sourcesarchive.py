# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The code of windows/sources/sourcesarchive.py (make and check), which
scripts/release also imports; the script's header says what the archive
holds and how the same commit gives the same bytes.
"""

import hashlib
import io
import os
import subprocess
import tarfile

from .errors import Stop
from .fetching import default_cache, find_local, require_complete
from .lockfile import is_dep_file, parse_lock

PRODUCT = "Sonavi-Voreinstellungen"
LOCK = "windows/sources.lock"
DEPS = "windows/deps"
# The build root's packages as the build recorded them, beside VERSION.
BUILDINFO = "build-root.buildinfo"


def name(version):
    return f"{PRODUCT}-{version}-sources.tar"


def git(top, *args, binary=False):
    try:
        out = subprocess.run(["git", "-C", top, *args], capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        raise Stop(f"git {' '.join(args)} failed in {top} (the sources archive is packed "
                              f"from a clone): {getattr(e, 'stderr', b'').decode().strip() or e}")
    return out.stdout if binary else out.stdout.decode().strip()


def is_lock_file(path):
    return path == LOCK or (os.path.dirname(path) == DEPS and is_dep_file(path))


def lock_entries(texts):
    """The entries of the lock of HEAD's tree; TEXTS has its files' texts by
    path, and may have other files."""
    return [e for path in sorted(texts) if is_lock_file(path)
            for e in parse_lock(texts[path], path)]


def version_file(version, commit, when):
    return f"Version: {version}\nCommit: {commit}\nCommit-Time: {when}\n".encode()


def tree(top):
    """HEAD's tree as {path: (kind, mode, data)}, kind "file", "symlink" or "dir"."""
    items = {}
    with tarfile.open(fileobj=io.BytesIO(git(top, "archive", "--format=tar", "HEAD", binary=True))) as t:
        for m in t:
            if m.isdir():
                items[m.name.rstrip("/")] = ("dir", 0o755, None)
            elif m.issym():
                items[m.name] = ("symlink", 0o777, m.linkname)
            elif m.isfile():
                items[m.name] = ("file", 0o755 if m.mode & 0o100 else 0o644, t.extractfile(m).read())
    return items


def make(top, version, out, buildinfo=None):
    commit, when = git(top, "rev-parse", "HEAD"), int(git(top, "log", "-1", "--format=%ct", "HEAD"))
    items = tree(top)
    items["VERSION"] = ("file", 0o644, version_file(version, commit, when))
    if buildinfo:
        if not os.path.isfile(buildinfo):
            raise Stop(f"{buildinfo} is missing (scripts/build-windows writes it)")
        items[BUILDINFO] = ("path", 0o644, buildinfo)
    items["sources"] = ("dir", 0o755, None)
    # The lock of the tree that is packed, not of the work tree.
    cache = default_cache()
    texts = {path: data.decode("utf-8") for path, (kind, _, data) in items.items()
             if kind == "file" and is_lock_file(path)}
    for e in lock_entries(texts):
        if e.kind == "toolchain":
            continue
        require_complete(e)
        for file, path in find_local(top, cache, e).items():
            if path is None:
                raise Stop(f"{e}: {file} is not at hand; scripts/build-windows --fetch-only "
                                      "fetches every locked file")
            items[f"sources/{file}"] = ("path", 0o644, path)

    prefix = f"{PRODUCT}-{version}"
    tmp = out + ".tmp"
    with open(tmp, "wb") as f, tarfile.open(fileobj=f, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for path in [""] + sorted(items):
            kind, mode, payload = items[path] if path else ("dir", 0o755, None)
            info = tarfile.TarInfo(f"{prefix}/{path}".rstrip("/"))
            info.mtime, info.mode = when, mode
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if kind == "dir":
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            elif kind == "symlink":
                info.type, info.linkname = tarfile.SYMTYPE, payload
                tar.addfile(info)
            elif kind == "file":
                info.size = len(payload)
                tar.addfile(info, io.BytesIO(payload))
            else:
                info.size = os.path.getsize(payload)
                with open(payload, "rb") as data:
                    tar.addfile(info, data)
    os.replace(tmp, out)


def blob_id(data):
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


def check(top, version, path, buildinfo=None):
    """What is wrong with the sources archive PATH, as a list of lines; with
    BUILDINFO (a path), its record of the root must be that file."""
    commit, when = git(top, "rev-parse", "HEAD"), int(git(top, "log", "-1", "--format=%ct", "HEAD"))
    prefix = f"{PRODUCT}-{version}/"
    problems, packed = [], {}
    try:
        with tarfile.open(path) as tar:
            for m in tar:
                if not (m.name + "/").startswith(prefix):
                    return [f"{m.name} lies outside the top folder {prefix}"]
                if m.mtime != when or m.uid or m.gid or m.uname or m.gname:
                    problems.append(f"{m.name} does not have the commit's time and owner 0")
                rel = m.name[len(prefix):]
                if m.isfile():
                    data = tar.extractfile(m).read()
                    packed[rel] = ("100755" if m.mode & 0o100 else "100644", data)
                elif m.issym():
                    packed[rel] = ("120000", m.linkname.encode())
    except (OSError, tarfile.TarError) as e:
        return [str(e)]

    if packed.pop("VERSION", (None, None))[1] != version_file(version, commit, when):
        problems.append(f"its VERSION does not name {version} at {commit}")
    record = packed.pop(BUILDINFO, (None, None))[1]
    if buildinfo:
        try:
            with open(buildinfo, "rb") as f:
                built = f.read()
        except OSError as e:
            raise Stop(f"{buildinfo}: {e.strerror} (scripts/build-windows writes it)")
        if record != built:
            problems.append(f"its {BUILDINFO} is {'missing' if record is None else 'another'}, "
                            f"not the build's {buildinfo}")
    listed = git(top, "ls-tree", "-r", "-z", "HEAD").split("\0")
    for line in filter(None, listed):
        meta, file = line.split("\t", 1)
        mode, _, blob = meta.split()
        mine = packed.pop(file, None)
        if mine is None:
            problems.append(f"{file} of HEAD's tree is missing")
        elif mine[0] != mode or blob_id(mine[1]) != blob:
            problems.append(f"{file} differs from HEAD's tree")

    sources = {k[len("sources/"):]: v[1] for k, v in packed.items() if k.startswith("sources/")}
    texts = {}
    for line in filter(None, listed):
        file = line.split("\t", 1)[1]
        if is_lock_file(file):
            texts[file] = git(top, "show", f"HEAD:{file}")
    for e in lock_entries(texts):
        # The toolchain's .debs are pinned, not packed: the build root's.
        for sha, size, file in e.files if e.kind != "toolchain" else ():
            data = sources.pop(file, None)
            if data is None:
                problems.append(f"sources/{file} ({e}) is missing")
            elif len(data) != size or hashlib.sha256(data).hexdigest() != sha:
                problems.append(f"sources/{file} does not have the SHA-256 that {e.shown_file()} names")
    extra = [k for k in packed if not k.startswith("sources/")] + [f"sources/{s}" for s in sources]
    problems += [f"{file} is neither in HEAD's tree nor locked" for file in sorted(extra)]
    return problems
