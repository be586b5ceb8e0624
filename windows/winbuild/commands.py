# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The command lines of the scripts in windows/sources/, whose headers tell
their commands and options: each takes its script's text for its --help."""

import argparse
import os
import re
import subprocess
import sys
import time

try:
    import debian.deb822  # noqa: F401
except ImportError:
    sys.exit("python3-debian is missing (apt-get install python3-debian): the lock and apt's answers are read "
             "with it")

from . import archive, fetching, sourcesarchive, updates  # noqa: E402
from .errors import Stop, UnknownName  # noqa: E402
from .lockfile import BUILD_ROOT_RELEASE, LOCK, ROOT, read_lock, shown_lock  # noqa: E402


def parser(doc):
    # --help prints the script's header as written: its commands and options
    # are there, not in argparse's help strings.
    return argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)


def this_arch():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()


def sourcelock_main(doc):
    ap = parser(doc)
    ap.add_argument("command", choices=["get", "toolchain", "toolchain-debs", "update", "check-names",
                                        "build-root-suite"])
    ap.add_argument("names", nargs="*", metavar="NAME", help="update, check-names: entries of the lock")
    ap.add_argument("--arch")
    ap.add_argument("--lock", default=LOCK)
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--cache")
    ap.add_argument("--links")
    ap.add_argument("--log")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--toolchain")
    # Names may follow the options.
    args = ap.parse_intermixed_args()
    if args.command == "get" and not args.links:
        ap.error("get needs --links")
    if args.names and args.command not in ("update", "check-names"):
        ap.error(f"{args.command} takes no names")

    def say(message):
        line = f"[build-windows {time.strftime('%H:%M:%S')}] {message}"
        print(line, file=sys.stderr)
        if args.log:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    if args.command == "build-root-suite":
        print(BUILD_ROOT_RELEASE)
        return
    try:
        if (args.command == "get" or (args.command == "update" and not args.check)) and not args.cache:
            args.cache = fetching.default_cache()
        if args.command == "get":
            rows = fetching.get(args.lock, os.path.abspath(args.root), args.cache, args.links, say, args.log)
            for row in rows:
                print("\t".join(row))
        elif args.command == "toolchain":
            fetching.check_toolchain(read_lock(args.lock))
        elif args.command == "toolchain-debs":
            print("\n".join(fetching.toolchain_debs(read_lock(args.lock), args.arch or this_arch())))
        elif args.command == "check-names":
            updates.named(read_lock(args.lock), args.names, shown_lock(args.lock))
        else:
            sys.exit(updates.update(args.lock, args.names, args.check, args.cache, args.toolchain) or 0)
    except UnknownName as e:
        print(f"update-lock: {e}", file=sys.stderr)
        sys.exit(2)
    except Stop as e:
        if args.command == "update" and args.check:
            print(f"update-lock: could not check: {e}")
            sys.exit(updates.COULD_NOT_CHECK)
        if args.command == "update":
            sys.exit(f"update-lock: {e}")
        say(f"ERROR: {e}")
        sys.exit(1)


def toolchain_main(doc):
    ap = parser(doc)
    ap.add_argument("command", choices=["fetch"])
    ap.add_argument("sources")
    ap.add_argument("dir")
    ap.add_argument("--arch")
    ap.add_argument("--lock", default=LOCK)
    ap.add_argument("--toolchain", default=fetching.ROOTS_FILE, help="the toolchain's package list")
    ap.add_argument("--log")
    args = ap.parse_args()
    arch = args.arch or this_arch()
    try:
        with open(args.sources, encoding="utf-8", errors="surrogateescape") as f:
            sources = f.read()
        for path in fetching.fetch_toolchain(sources, args.dir, arch, args.lock, args.toolchain, args.log):
            print(path)
    except Stop as e:
        print(e)
        sys.exit(1)


def debianarchive_main(doc):
    ap = parser(doc)
    ap.add_argument("suite", help="the Debian release: bookworm, trixie, ...")
    ap.add_argument("--types", default="deb", help='deb, deb-src or "deb deb-src"')
    args = ap.parse_args()
    types = args.types.split()
    if not types or any(t not in ("deb", "deb-src") for t in types):
        ap.error('--types takes deb, deb-src or "deb deb-src"')
    if not re.fullmatch(r"[a-z][a-z0-9]*", args.suite):
        ap.error(f"{args.suite}: not the code name of a Debian release")
    text, why = archive.archive_sources(args.suite, types)
    if why:
        print(archive.no_archive_line(why), file=sys.stderr)
        return
    sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))


def sourcesarchive_main(doc):
    ap = parser(doc)
    ap.add_argument("command", choices=["make", "check"])
    ap.add_argument("file", nargs="?")
    ap.add_argument("--version", required=True)
    ap.add_argument("--out")
    ap.add_argument("--top", default=ROOT)
    ap.add_argument("--buildinfo", help="the build's record of its root's packages")
    args = ap.parse_intermixed_args()
    try:
        if args.command == "make":
            sourcesarchive.make(args.top, args.version, args.out, args.buildinfo)
        else:
            problems = sourcesarchive.check(args.top, args.version, args.file, args.buildinfo)
            for p in problems:
                print(f"sourcesarchive: {args.file}: {p}")
            sys.exit(1 if problems else 0)
    except Stop as e:
        sys.exit(f"sourcesarchive: {e}")
