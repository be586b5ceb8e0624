# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The code of windows/sources/debianarchive.py, with apt's own tools; its
header says which archives are taken and how their paragraphs are written.
The private apts (apt.PrivateApt) take their lists from here too, and
private_apt_env() is their set-up: none of this machine's apt configuration
but its proxy and keyrings.
"""

import os
import re
import shlex
import subprocess

from debian.deb822 import Deb822

MIRROR_VARIABLE = "SONAVI_DEBIAN_MIRROR"
MAIN_LABEL, SECURITY_LABEL = "Debian", "Debian-Security"
# What apt says of an entry's archive: its entry (FILE:LINE for a one-line
# file, FILE:STANZA for a .sources file), the Release file's Origin and Label,
# the archive's URI.
FORMAT = "$(SOURCESENTRY)\t$(TARGET_OF)\t$(ORIGIN)\t$(LABEL)\t$(REPO_URI)"
# The fields of an entry that say what it is rather than how apt fetches it:
# the paragraphs made here have their own.
OWN_FIELDS = {"types", "uris", "suites", "components", "enabled"}
# One-line options whose values are lists, and their deb822 fields.
LIST_OPTIONS = {"arch": "Architectures", "lang": "Languages", "target": "Targets"}


def decoded(data):
    # Whatever the encoding of apt's files, their bytes are passed on as
    # they are.
    return data.decode("utf-8", "surrogateescape")


def indextargets(release_info=True):
    """apt's archives, one (entry, type, origin, label, URI) per index
    target in apt's order; None and why when apt cannot say."""
    cmd = ["apt-get", "indextargets", "--format", FORMAT]
    if not release_info:
        cmd.append("--no-release-info")
    try:
        out = subprocess.run(cmd, capture_output=True, env=dict(os.environ, LC_ALL="C"))
    except OSError as e:
        return None, f"apt-get: {e.strerror}"
    if out.returncode != 0:
        errors = [line for line in decoded(out.stderr).splitlines() if line.startswith("E: ")]
        return None, "apt-get indextargets failed: " + (errors[0][3:] if errors else f"status {out.returncode}")
    rows = []
    for line in decoded(out.stdout).splitlines():
        fields = line.split("\t")
        if len(fields) == 5:
            rows.append(tuple(fields))
    return rows, None


def stanzas(text):
    """The stanzas of a .sources file as apt counts them, from 1, each a list
    of (field, value), a value's continuation lines as they are. Its bytes
    pass through whatever their encoding: python3-debian reads them as
    Latin-1, one character a byte, and they are turned back here."""
    def back(s):
        return s.encode("latin-1").decode("utf-8", "surrogateescape")

    data = text.encode("utf-8", "surrogateescape").splitlines(keepends=True)
    return [[(back(name), back(value)) for name, value in p.items()]
            for p in Deb822.iter_paragraphs(data, encoding="latin-1")]


def one_line_options(line):
    """The [...] options of a one-line entry, as deb822 fields."""
    words = line.split("#", 1)[0].split(None, 1)
    rest = words[1].lstrip() if len(words) > 1 else ""
    if not rest.startswith("[") or "]" not in rest:
        return []
    options = []
    for option in rest[1:rest.index("]")].split():
        m = re.match(r"([A-Za-z][A-Za-z0-9-]*?)([+-]?)=(.*)$", option)
        if not m:
            continue
        name, change, value = m.groups()
        name = name.lower()
        if name in LIST_OPTIONS:
            field = LIST_OPTIONS[name] + {"+": "-Add", "-": "-Remove", "": ""}[change]
            value = " ".join(value.split(","))
        else:
            field = "-".join(part.capitalize() for part in name.split("-"))
        options.append((field, value))
    return options


def entry_options(entry):
    """The options that apt applied to ENTRY (FILE:NUMBER), as deb822
    fields, read from that entry itself; none when it cannot be read."""
    path, _, number = entry.rpartition(":")
    try:
        with open(path, "rb") as f:
            text = decoded(f.read())
        number = int(number)
    except (OSError, ValueError):
        return []
    lines = text.splitlines()
    # apt reads a file by its name: deb822 for .sources, else one-line.
    if path.endswith(".sources"):
        found = stanzas(text)
        if not 1 <= number <= len(found):
            return []
        return [(name, value) for name, value in found[number - 1] if name.lower() not in OWN_FIELDS]
    if not 1 <= number <= len(lines):
        return []
    return one_line_options(lines[number - 1])


def first_mirror(uri):
    """The first mirror that the list of a mirror+file: URI names (one URI a
    line, tab-separated priority: and type: fields after it, # comments),
    with apt's trailing slash; None for another URI or a list that cannot be
    read."""
    if not uri.startswith("mirror+file:"):
        return None
    path = uri[len("mirror+file:"):]
    if path.startswith("//"):
        path = path[2:]
    try:
        with open(path.rstrip("/"), "rb") as f:
            lines = decoded(f.read()).splitlines()
    except OSError:
        return None
    for line in lines:
        words = line.split()
        if words and not words[0].startswith("#"):
            return words[0].rstrip("/") + "/"
    return None


def security_sibling(uri):
    """The security archive beside a main archive's URI: .../debian/ ->
    .../debian-security/ (a mirror list's .../debian.list/ ->
    .../debian-security.list/, as Debian's cloud images name them)."""
    head, _, last = uri.rstrip("/").rpartition("/")
    stem, dot, extension = last.rpartition(".")
    if uri.startswith("mirror") and dot and stem:
        last = f"{stem}-security.{extension}"
    else:
        last += "-security"
    return f"{head}/{last}/"


def paragraph(types, uri, suites, options=()):
    lines = [f"Types: {' '.join(types)}", f"URIs: {uri}", f"Suites: {' '.join(suites)}", "Components: main"]
    for name, value in options:
        first, newline, more = value.partition("\n")
        lines.append(f"{name}:" + (f" {first}" if first else "") + newline + more)
    return "\n".join(lines) + "\n"


def host_archives(types):
    """(main, security) of this machine's apt set-up, each (URI, options) or
    None, and why there is no main archive. Each is the first of its entries
    in apt's order, one of TYPES if there is one: apt lists an archive's
    deb-src entry before its deb one, whose options (Architectures) differ."""
    rows, why = indextargets()
    if rows is None:
        return None, None, why
    found = {}
    for entry, kind, origin, label, uri in sorted(rows, key=lambda row: row[1] not in types):
        # A root cannot be made from a CD, whatever its Release file says.
        if origin != "Debian" or label not in (MAIN_LABEL, SECURITY_LABEL) or uri.startswith("cdrom:"):
            continue
        if label not in found:
            found[label] = (uri, entry_options(entry))
    main, security = found.get(MAIN_LABEL), found.get(SECURITY_LABEL)
    if main:
        return main, security, None
    if security:
        return None, security, "only Debian's security archive"
    if any(origin == "Debian" and uri.startswith("cdrom:") for _, _, origin, _, uri in rows):
        return None, None, "only a Debian CD"
    if rows:
        return None, None, "no archive's Release file says Origin: Debian, Label: Debian"
    unfetched, _ = indextargets(release_info=False)
    if unfetched:
        return None, None, "apt's lists are not fetched yet: apt-get update"
    return None, None, "it names no archive"


def archive_sources(suite, types=("deb",), without=()):
    """The deb822 paragraphs of Debian's archive for SUITE (see
    debianarchive.py's header), the options named in WITHOUT left out; and
    "" and why when this machine names no Debian archive."""
    mirror = os.environ.get(MIRROR_VARIABLE, "").split()
    if mirror:
        security = mirror[1] if len(mirror) > 1 else mirror[0]
        return (paragraph(types, mirror[0], [suite, f"{suite}-updates"]) + "\n"
                + paragraph(types, security, [f"{suite}-security"])), None
    main, security, why = host_archives(types)
    if not main:
        return "", why
    beside = not security
    if beside:
        security = (security_sibling(main[0]), main[1])
    # A mirror list is a file of this machine's: a root lacks it.
    main_uri = first_mirror(main[0]) or main[0]
    security_uri = first_mirror(security[0]) or (security_sibling(main_uri) if beside else security[0])
    without = {name.lower() for name in without}

    def kept(options):
        return [(name, value) for name, value in options if name.lower() not in without]

    return (paragraph(types, main_uri, [suite, f"{suite}-updates"], kept(main[1])) + "\n"
            + paragraph(types, security_uri, [f"{suite}-security"], kept(security[1]))), None


# What a private apt takes of this machine's apt set-up: the proxy alone,
# as Acquire::http::Proxy and ::https::Proxy, their per-host forms
# (::Proxy::HOST, "DIRECT" among them) and ::Proxy-Auto-Detect, the program
# that names one. Behind a proxy the archive cannot be reached without it,
# and a proxy changes no answer; anything else (a Default-Release, pins,
# Install-Recommends, ...) would make the private apt answer for this
# machine instead of for the archive it is given. http_proxy and https_proxy
# in the environment reach it as they are.
PROXY_KEY = re.compile(r"Acquire::https?::Proxy(?:-Auto-Detect|::.+)?", re.I)


def host_apt_settings():
    """(key, value) of what a private apt takes of this machine's apt
    set-up, as apt here reads it (APT_CONFIG honoured): the proxy, and where
    the keyrings are (Dir::Etc::Trusted and ::TrustedParts, as paths)."""
    def apt_config(*args):
        try:
            out = subprocess.run(["apt-config", *args], capture_output=True, env=dict(os.environ, LC_ALL="C"))
        except OSError:
            return []
        return decoded(out.stdout).splitlines() if out.returncode == 0 else []

    settings = []
    # Entries without Signed-By (SONAVI_DEBIAN_MIRROR's, a host's older
    # one-line entry) are checked with the keys this machine's apt checks
    # them with; which keyring a mirror needs cannot be known here (a
    # snapshot, an organisation's mirror signing with its own key).
    for line in apt_config("shell", "TRUSTED", "Dir::Etc::Trusted/f", "PARTS", "Dir::Etc::TrustedParts/d"):
        name, _, value = line.partition("=")
        key = {"TRUSTED": "Dir::Etc::Trusted", "PARTS": "Dir::Etc::TrustedParts"}.get(name)
        if key:
            settings.append((key, shlex.split(value)[0] if value else ""))
    for line in apt_config("dump", "--format", "%f\t%v%n"):
        key, _, value = line.partition("\t")
        if PROXY_KEY.fullmatch(key) and value:
            settings.append((key, value))
    # apt.conf has no way to quote a quote.
    return [(k, v) for k, v in settings if v and not set('"\n') & set(v)]


def private_apt_env(directory):
    """The environment of a private apt in DIRECTORY that reads none of this
    machine's apt configuration but its proxy and keyrings: apt reads
    APT_CONFIG first, and DIRECTORY/apt.conf named there moves Dir::Etc (and
    with it apt.conf, apt.conf.d, preferences, preferences.d, the sources)
    to DIRECTORY/etc, which is empty."""
    etc = os.path.join(directory, "etc")
    for d in ("apt.conf.d", "preferences.d"):
        os.makedirs(os.path.join(etc, d), exist_ok=True)
    conf = os.path.join(directory, "apt.conf")
    with open(conf, "w", encoding="utf-8", errors="surrogateescape") as f:
        for key, value in [("Dir::Etc", etc + "/")] + host_apt_settings():
            f.write(f'{key} "{value}";\n')
    return dict(os.environ, APT_CONFIG=conf)


def no_archive_line(why):
    return (f"this machine's apt set-up names no Debian archive ({why}): the roots come from mmdebstrap's "
            f"default mirror; name another in {MIRROR_VARIABLE} (\"URI [SECURITY_URI]\")")
