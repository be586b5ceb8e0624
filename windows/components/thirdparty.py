# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The third-party components of the Windows executable, read from the
sources that were built into it: THIRD-PARTY-NOTICES.txt and the same list
of components as JSON, from which windows/components/bill-of-materials
renders the bill of materials. windows/components/third-party-notices is its
command; windows/checks/components/ tests it on fixtures.

Every component is written with an "Id:" line that
windows/components/check-notices compares with the link map. Debian's files
are read with python3-debian.
"""

import glob
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import textwrap
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from winbuild import deps  # noqa: E402
from debian.changelog import Changelog, ChangelogParseError
from debian.copyright import Copyright, NotMachineReadableError
from debian.deb822 import Deb822
from debian.debian_support import Version

PROGRAM = "Sonavi-Voreinstellungen.exe"
SOURCES_ARCHIVE = "Sonavi-Voreinstellungen-<version>-sources.tar"

TOOLCHAIN_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "packages-toolchain.txt")


def read_toolchain(path=TOOLCHAIN_LIST):
    """The toolchain's packages whose files the executable links, as
    packages-toolchain.txt marks them: [(package, {word: value})] in its
    order, the words after the name (linked or zlib, source=, notice-only=,
    notice-skip=)."""
    found = []
    for line in read(path).splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        facts = dict(w.partition("=")[::2] for w in words[1:])
        if "linked" in facts or "zlib" in facts:
            found.append((words[0], facts))
    return found


TOOLCHAIN = None


def toolchain():
    global TOOLCHAIN
    if TOOLCHAIN is None:
        TOOLCHAIN = read_toolchain()
        zlib = [(p, f) for p, f in TOOLCHAIN if "zlib" in f]
        if len(zlib) != 1 or not zlib[0][1].get("source"):
            die(f"{TOOLCHAIN_LIST} marks {len(zlib)} packages as zlib, with its source; it marks one")
    return TOOLCHAIN


def toolchain_packages():
    """Installed Debian packages whose files every build of the executable
    links (the C runtime and winpthreads, libgcc, libssp, libstdc++)."""
    return [p for p, facts in toolchain() if "linked" in facts]


def zlib_package():
    """The package of the zlib linked when Qt uses the system's, and its source."""
    package, facts = next((p, f) for p, f in toolchain() if "zlib" in f)
    return package, facts["source"]

COMMON_LICENSES = "/usr/share/common-licenses"

# --- what the component list says beyond the notices -------------------------
# (who supplies each part, its package URL and its license as an SPDX
# expression, for the CycloneDX bill of materials that scripts/release makes)

DEBIAN = {"name": "Debian", "url": "https://www.debian.org"}
QT_COMPANY = {"name": "The Qt Company Ltd.", "url": "https://www.qt.io"}

# Code bundled with Qt that has an upstream release under this name (the
# copies of qtbase's file, bundled: the first Id of each, its library's name
# in lower case); a generic package URL names it only where Qt records a
# plain release version.
def upstream_names():
    return {c.ids[0]: c.library.lower() for c in deps.qtbase().copies() if c.ids}


# The Qt library or plugin that compiles each piece of bundled code: the
# copies as qtbase's file says (bundled, in=), Qt's own third-party code
# here; the rest is in Qt Core, the old HarfBuzz shaper too
# (corelib/text/text.pri).
def bundled_in():
    found = dict.fromkeys(["grayraster", "smooth-scaling-algorithm", "webgradients", "xserverhelper",
                           "aglfn", "icc-sRGB-color-profile", "opengl-headers", "opengl-es2-headers",
                           "vulkan-xml-spec", "VulkanMemoryAllocator"], "Qt5Gui")
    found.update({i: c.linked_by for c in deps.qtbase().copies() for i in c.ids})
    return found

# SPDX identifiers that the license names of the sources map to. Debian's
# copyright files and Qt's attributions use a few names of their own.
SPDX_NAMES = {
    "Hylafax": "libtiff", "expat": "MIT", "BSD-3-clause": "BSD-3-Clause",
    "BSD-2-clause": "BSD-2-Clause", "BSD-2-clause-NetBSD": "BSD-2-Clause",
    "GPL-2.0": "GPL-2.0-only", "GPL-2": "GPL-2.0-only", "LGPL-3": "LGPL-3.0-only",
    "libpng": "Libpng", "BSD-BY-LC-NE": "IJG",
}
# Names of several words that SPDX writes otherwise as a whole.
SPDX_WHOLE_NAMES = {
    # PCRE2's licence. SPDX writes it "BSD-3-Clause WITH PCRE2-exception",
    # an exception its list has only since 3.23, after the one CycloneDX's
    # validator here knows. The exception only frees software that includes
    # a package that includes PCRE2 from the binary condition, so
    # BSD-3-Clause alone asks no less; the notices give the full text.
    "BSD-3-clause-Cambridge with BINARY LIBRARY-LIKE PACKAGES exception": "BSD-3-Clause",
}
# Identifiers and exceptions checked against SPDX's list; any other name
# becomes a LicenseRef- with its text, not a guess.
SPDX_IDS = {
    "Apache-2.0", "BSD-2-Clause", "BSD-3-Clause", "CC0-1.0", "FTL", "GPL-2.0-only",
    "GPL-3.0-or-later", "GPL-3.0-only", "HPND", "IJG", "ISC", "Imlib2", "LGPL-3.0-only",
    "Libpng", "libpng-2.0", "libtiff", "MIT", "MPL-2.0", "Unicode-DFS-2016", "X11", "Zlib",
    "ZPL-2.1", "GCC-exception-3.1",
}


def spdx_expression(raw, texts_by_name, fallback_text):
    """An SPDX expression for a license name or expression as a source writes
    it, and {LicenseRef-...: text} for the names that have no identifier."""
    for name, spdx in SPDX_WHOLE_NAMES.items():
        raw = raw.replace(name, spdx)
    tokens = re.findall(r"\(|\)|[^\s()]+", raw.strip())
    # A name of several words ("Public Domain", "ICC License") is one name.
    words, out, refs = [], [], {}

    def flush():
        if not words:
            return
        name = " ".join(words)
        words.clear()
        spdx = SPDX_NAMES.get(name, name)
        if spdx not in SPDX_IDS:
            ref = "LicenseRef-" + re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-")
            refs[ref] = texts_by_name.get(name) or fallback_text
            spdx = ref
        out.append(spdx)

    for t in tokens:
        if t.upper() in ("AND", "OR", "WITH") or t in "()":
            flush()
            out.append(t.upper() if t not in "()" else t)
        else:
            words.append(t)
    flush()
    return " ".join(out).replace("( ", "(").replace(" )", ")"), refs


def purl_part(text):
    # Percent-encoded as package URLs want it: "+" in a Debian version is %2B.
    return urllib.parse.quote(text, safe="")


def read_locked_releases(path):
    """The Debian release of each locked source of the lock PATH (with the
    dependency files beside it, windows/deps/*.sh), "debian-13" say, by
    (source, version): the `releases` that the functions naming a Debian
    package take."""
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    from winbuild.errors import Stop
    from winbuild.lockfile import RELEASES, read_lock
    try:
        entries = read_lock(path)
    except Stop as e:
        die(str(e))
    return {(e.name, e.version): f"debian-{RELEASES[e.release]}"
            for e in entries if e.kind == "debian"}


def dependency_field(source, field):
    """FIELD of the dependency file (windows/deps/) of a Debian source the
    chain builds; nothing for any other source."""
    d = deps.by_source(source)
    return d.get(field) if d else []


def this_release():
    """This machine's release as a package URL's distro, "debian-12" say."""
    fields = dict(line.rstrip("\n").split("=", 1) for line in read("/etc/os-release").splitlines() if "=" in line)
    return f"{fields.get('ID', 'debian')}-{fields.get('VERSION_ID', '').strip(chr(34))}"


def debian_purl(package, version, arch, releases):
    distro = releases.get((package, version)) or this_release()
    return (f"pkg:deb/debian/{purl_part(package)}@{purl_part(version)}"
            f"?arch={purl_part(arch)}&distro={purl_part(distro)}")


def tarball_purl(path, version):
    """A package URL for Qt's image-formats module built from a tarball: Qt's
    own download, or an archive of Qt's git tag, each with its checksum."""
    sha = hashlib.sha256(open(path, "rb").read()).hexdigest()
    name = os.path.basename(path)
    if name.startswith("qtimageformats-everywhere-opensource-src-"):
        url = f"https://download.qt.io/archive/qt/{version.rsplit('.', 1)[0]}/{version}/submodules/{name}"
        qualifier = "download_url"
    else:
        url = f"git+https://code.qt.io/qt/qtimageformats.git@v{version}-lts-lgpl"
        qualifier = "vcs_url"
    return {
        "purl": f"pkg:generic/qt/qtimageformats@{purl_part(version)}"
                f"?checksum={purl_part('sha256:' + sha)}&{qualifier}={purl_part(url)}",
        "source": {"url": url, "sha256": sha},
    }


def die(message):
    sys.exit(f"third-party-notices: {message}")


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError as e:
        die(f"cannot read {path}: {e.strerror}")


# --- Qt's configuration ----------------------------------------------------


class QtConfig:
    """The features of an installed Qt, from its mkspecs."""

    def __init__(self, prefix):
        self.prefix = prefix
        files = [os.path.join(prefix, "mkspecs", "qconfig.pri"),
                 os.path.join(prefix, "mkspecs", "qmodule.pri")]
        files += sorted(glob.glob(os.path.join(prefix, "mkspecs", "modules", "qt_lib_*.pri")))
        self.enabled, self.disabled = set(), set()
        self.cflags = ""
        self.version = None
        for path in files:
            text = read(path).replace("\\\n", " ")
            for line in text.splitlines():
                m = re.match(r"\s*([\w.]+)\s*\+?=\s*(.*)$", line)
                if not m:
                    continue
                key, value = m.groups()
                if key.endswith(".enabled_features") or key == "QT_CONFIG":
                    self.enabled.update(value.split())
                elif key.endswith(".disabled_features"):
                    self.disabled.update(value.split())
                elif key == "QMAKE_CFLAGS":
                    self.cflags += " " + value
                elif key == "QT_VERSION":
                    self.version = value.strip()
        if not os.path.exists(os.path.join(prefix, "mkspecs", "modules", "qt_lib_core_private.pri")):
            die(f"{prefix} is not an installed Qt (no mkspecs/modules/qt_lib_core_private.pri)")

    def on(self, feature):
        if feature in self.enabled:
            return True
        if feature in self.disabled:
            return False
        # A feature the configuration never mentions is one this Qt version
        # lacks or a typo here; guessing either way could drop a notice.
        die(f"the Qt configuration in {self.prefix} says nothing of feature '{feature}'")

    def plugins(self):
        """Plugin archives of the prefix: {name: path}, e.g. {"qtiff": ...}."""
        found = {}
        for path in sorted(glob.glob(os.path.join(self.prefix, "plugins", "*", "lib*.a"))):
            name = os.path.basename(path)[3:-2]
            if name.endswith("d") and os.path.exists(path[:-3] + ".a"):
                continue  # a debug twin
            found[name] = path
        return found


def archive_members(path):
    """Names of the members of an ar archive (GNU or BSD long names)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        die(f"{path} is not an ar archive")
    names, longnames, pos = [], b"", 8
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode("latin-1").rstrip()
        size = int(header[48:58].decode("latin-1").strip())
        body = data[pos + 60:pos + 60 + size]
        if name == "//":
            longnames = body
        elif name in ("/", "/SYM64/", "__.SYMDEF", "__.SYMDEF SORTED"):
            pass
        elif name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            end = longnames.index(b"/\n", start) if b"/\n" in longnames[start:] else longnames.index(b"\n", start)
            names.append(longnames[start:end].decode("latin-1"))
        elif name.startswith("#1/"):
            n = int(name[3:])
            names.append(body[:n].rstrip(b"\0").decode("latin-1"))
        else:
            names.append(name.rstrip("/"))
        pos += 60 + size + (size & 1)
    return names


# --- Qt's attributions ----------------------------------------------------


def load_attributions(json_path):
    # Qt's files hold raw line breaks inside strings and repeat keys (the last
    # one counts, as in Qt's own scanner).
    try:
        data = json.loads(read(json_path), strict=False)
    except ValueError as e:
        die(f"{json_path}: {e}")
    entries = data if isinstance(data, list) else [data]
    for entry in entries:
        entry["_dir"] = os.path.dirname(json_path)
    return entries


def qtbase_conditions(cfg):
    """For each attribution Id of qtbase: is its code in a Windows build of
    Core, Gui, Widgets and their plugins with this configuration? The copies
    of libraries as qtbase's file says (bundled), the rest here."""
    f = cfg.on
    never = False  # other platforms, or modules this program does not link
    copies = {i: c.compiled(f) for c in deps.qtbase().copies() for i in c.ids}
    # PCRE2's just-in-time compiler, only while the copy is compiled with it.
    copies["pcre2-sljit"] = copies.get("pcre2-sljit", False) and "-DPCRE2_DISABLE_JIT" not in cfg.cflags
    return {
        **copies,
        # Compiled into Qt Core unconditionally (qlocale_tools.cpp,
        # qcryptographichash.cpp, qcborcommon.cpp, corelib/text/text.pri).
        "freebsd": True, "sha1": True, "md4": True, "md5": True,
        "sha3_endian": True, "sha3_keccak": True, "rfc6234": True,
        "tinycbor": True, "harfbuzz": True,
        "unicode-character-database": True, "unicode-cldr": True,
        # Compiled into Qt Gui unconditionally (painting.pri, text.pri, the
        # qpdf and webgradients resources).
        "grayraster": True, "smooth-scaling-algorithm": True,
        "webgradients": True, "xserverhelper": True, "aglfn": True,
        "icc-sRGB-color-profile": True,
        "easing": f("easingcurve"),
        "psl": f("topleveldomain"),
        "qtsciicodec": f("codecs"),
        "qbig5codecs": f("big_codecs") and not f("icu"),
        "qeucjpcodec": f("big_codecs") and not f("icu"),
        "qeuckrcodec": f("big_codecs") and not f("icu"),
        "qjiscodec": f("big_codecs") and not f("icu"),
        "qsjiscodec": f("big_codecs") and not f("icu"),
        "qbkcodec": f("big_codecs") and not f("icu"),
        "opengl-headers": f("opengl"), "opengl-es2-headers": f("opengl"),
        "vulkan-xml-spec": f("vulkan"), "VulkanMemoryAllocator": f("vulkan"),
        "angle": f("angle"), "angle-arrayboundsclamper": f("angle"),
        "angle-murmurhash": f("angle"), "angle-systeminfo": f("angle"),
        "angle-trace_event": f("angle"), "angle-khronos": f("angle"),
        "forkfd": never, "qeventdispatcher_cf": never, "cocoa-platform-plugin": never,
        "android-native-style": never, "android-gradle-wrapper": never,
        "vera_font": never, "dejayvu": never, "xcb-xinput": never,
        "libdbus-1-headers": never,  # Qt D-Bus
        "pixman": never,  # ARM NEON code only
        "valgrind": never, "cycle": never, "linuxperf": never,  # Qt Test
    }


def system_libraries(cfg):
    """{Debian source package: the Qt library or plugin that links it} for the
    libraries this Qt takes from the system instead of its own copy, as
    qtbase's file says (bundled: the feature without which nothing uses the
    copy, the one that takes the system's, who links it, and the dependency
    that stands in for it)."""
    found = {}
    qt = deps.qtbase()
    for c in qt.copies():
        if c.stands_in and c.system and (not c.uses or cfg.on(c.uses)) and cfg.on(c.system):
            found[deps.named(c.stands_in, qt).locked().name] = c.linked_by
    return found


def qtbase_third_party(qtbase_src, conditions):
    """The third-party code of qtbase that this configuration compiles in."""
    found = []
    for path in sorted(glob.glob(os.path.join(qtbase_src, "src", "**", "qt_attribution.json"),
                                 recursive=True)):
        for entry in load_attributions(path):
            entry["_root"] = qtbase_src
            if entry["Id"] not in conditions:
                die(f"{path}: attribution '{entry['Id']}' is new to this script; "
                    "add whether a Windows build compiles it in")
            if conditions[entry["Id"]]:
                found.append(attribution_component(entry, "qtbase", f"qtbase {module_version(qtbase_src)}"))
    return found


def license_texts_of(entry):
    files = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
    texts = []
    for name in files:
        path = os.path.normpath(os.path.join(entry["_dir"], name))
        texts.append((f"{entry.get('Name')}: {os.path.basename(name)}", read(path)))
    return texts


# FreeType's LICENSE.TXT only says which of two licenses to pick; the one Qt
# uses FreeType's code under is the FreeType License.
EXTRA_LICENSE_FILES = {
    "grayraster": ["../../3rdparty/freetype/docs/FTL.TXT"],
    "freetype": ["docs/FTL.TXT"],
}


def attribution_component(entry, module, module_label):
    texts = license_texts_of(entry)
    for name in EXTRA_LICENSE_FILES.get(entry["Id"], []):
        path = os.path.normpath(os.path.join(entry["_dir"], name))
        texts.append((f"{entry.get('Name')}: {os.path.basename(name)}", read(path)))
    where = os.path.relpath(entry["_dir"], entry["_root"])
    if entry.get("Path"):
        where = os.path.join(where, entry["Path"])
    elif entry.get("Files"):
        where = f"{where}: {entry['Files']}"
    version = entry.get("Version", "").replace("\n", " ")
    raw = entry.get("LicenseId")
    if not raw or raw.upper() == "NONE":
        raw = entry.get("License") or "see below"
    spdx, refs = spdx_expression(raw, {}, "\n".join(body for _, body in texts))
    purl = None
    upstream = upstream_names()
    if entry["Id"] in upstream and re.fullmatch(r"\d+(\.\d+)+", version):
        purl = f"pkg:generic/{upstream[entry['Id']]}@{version}"
    return {
        "id": f"{module}:{entry['Id']}",
        "name": entry.get("Name", entry["Id"]),
        "version": version or "-",
        "license": spdx,
        "license_refs": refs,
        "copyright": [l.strip() for l in entry.get("Copyright", "").splitlines() if l.strip()],
        "where": f"{module_label}, {where}",
        "texts": texts,
        "parent": module,
        "upstream_version": version or None,
        "purl": purl,
        "homepage": entry.get("Homepage") or None,
        "linked_by": bundled_in().get(entry["Id"], "Qt5Core") if module == "qtbase" else None,
    }


# --- Debian copyright files and changelogs -----------------------------------


def machine_readable(text, path):
    """A copyright file in Debian's machine-readable format (DEP-5), or None
    for a free-form one."""
    try:
        return Copyright(io.StringIO(text), strict=False)
    except NotMachineReadableError:
        return None
    except ValueError as e:
        die(f"{path}: {e}")


def license_text(text):
    # Some files separate paragraphs with ". " where DEP-5 says "."; the
    # parser keeps that as text.
    lines = ["" if line.strip() == "." else line.rstrip() for line in text.splitlines()]
    return "\n".join(lines).strip("\n") + "\n"


def copyright_line(line):
    """A DEP-5 Copyright value as a notice line ("2009 X" -> "Copyright (C) 2009 X")."""
    line = line.strip()
    if not line or line.lower() in ("public-domain", "public domain", "-"):
        return ""
    if re.match(r"(copyright|\(c\)|©)", line, re.I):
        return line
    return "Copyright (C) " + line


def split_license_names(expression):
    return [n.strip() for n in re.split(r"\s+(?:and|or)\s+|,", expression, flags=re.I) if n.strip()]


def dep5_component(dep5, wanted, source_label):
    """Copyright lines, license names and texts of the paragraphs whose Files
    match `wanted`, a function of one Files pattern."""
    standalone = {p.license.synopsis: license_text(p.license.text)
                  for p in dep5.all_license_paragraphs() if p.license.text}
    copyright, licenses, texts = [], [], []
    for p in dep5.all_files_paragraphs():
        if not any(wanted(pattern) for pattern in p.files):
            continue
        for line in (p.copyright or "").splitlines():
            line = copyright_line(line)
            if line and line not in copyright:
                copyright.append(line)
        name, body = (p.license.synopsis, p.license.text) if p.license else ("", "")
        name = re.sub(r"\s+and\s+", " AND ", re.sub(r"\s+or\s+", " OR ", name))
        if name and name not in licenses:
            licenses.append(name)
        if body:
            texts.append((f"{source_label}: {name}", license_text(body)))
        else:
            for single in split_license_names(name):
                if single in standalone:
                    texts.append((f"{source_label}: {single}", standalone[single]))
    for title, body in list(texts):
        for ref in re.findall(r"/usr/share/common-licenses/([\w.+-]+)", body):
            path = os.path.join(COMMON_LICENSES, ref.rstrip("."))
            if os.path.exists(path):
                texts.append((common_license_title(os.path.basename(path)), read(path)))
    return copyright, licenses, texts


def dep5_license_texts(dep5):
    """{license name: text} of a DEP-5 file: the bodies of those under Files
    with a single name and the stand-alone License paragraphs."""
    found = {}
    for p in list(dep5.all_files_paragraphs()) + list(dep5.all_license_paragraphs()):
        if p.license and p.license.text and len(split_license_names(p.license.synopsis)) == 1:
            found.setdefault(p.license.synopsis, license_text(p.license.text))
    return found


def common_license_title(name):
    return {
        "GPL-2": "GNU General Public License, version 2",
        "GPL-3": "GNU General Public License, version 3",
        "LGPL-2": "GNU Library General Public License, version 2",
        "LGPL-2.1": "GNU Lesser General Public License, version 2.1",
        "LGPL-3": "GNU Lesser General Public License, version 3",
        "Apache-2.0": "Apache License, version 2.0",
    }.get(name, name)


def changelog(source_dir):
    path = os.path.join(source_dir, "debian", "changelog")
    try:
        with open(path, encoding="utf-8") as f:
            log = Changelog(f)
    except (OSError, ChangelogParseError) as e:
        die(f"cannot read {path}: {e}")
    if not log.package or not log.version:
        die(f"{path} does not start with 'name (version)'")
    return log


def upstream_version(debian_version):
    return Version(debian_version).upstream_version


# --- patches -----------------------------------------------------------------
# (what Debian changed in a source package before it was built, for the bill
# of materials' pedigree: one entry per patch, with the CVEs it resolves)

CVE = re.compile(r"(?<![A-Za-z0-9])CVE[- ](\d{4})-(\d{4,})(?!\d)", re.I)


def cves(text):
    """The CVE ids a text names, in order ("CVE 2026-1" is one too)."""
    return list(dict.fromkeys(f"CVE-{year}-{number}" for year, number in CVE.findall(text)))


def patch_ref(source, version, path, releases):
    """A patch of a Debian source named without any archive's address: the
    source's package URL, the file's path in it as its subpath."""
    return f"{debian_purl(source, version, 'source', releases)}#{path}"


def source_format(source_dir):
    path = os.path.join(source_dir, "debian", "source", "format")
    return read(path).strip() if os.path.exists(path) else "1.0"


def quilt_series(source_dir):
    names = []
    for line in read(os.path.join(source_dir, "debian", "patches", "series")).splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            names.append(line.split()[0])  # a name may be followed by quilt's options
    return names


def dep3_header(text):
    """The DEP-3 fields of a patch: its first paragraph, before the diff."""
    head = []
    for line in text.splitlines():
        if not line.strip() or line.startswith(("--- ", "diff ", "Index: ", "===")):
            break
        head.append(line)
    return Deb822(head)


def header_cves(header):
    # A description's first line says what the patch fixes; the lines after
    # it may name other CVEs for context (a regression of an earlier fix).
    found = []
    for field, value in header.items():
        found += cves(value.splitlines()[0] if field in ("Description", "Subject") and value else value)
    return found


def names_patch(text, name):
    return re.search(rf"(?<![\w.-]){re.escape(name)}(?![\w-])(?!\.\w)", text) is not None


def changelog_items(block):
    """Each change of a changelog entry (a line starting with *, - or +, and
    the lines that continue it) with the changes it is listed under."""
    items, stack = [], []  # stack: (indent, text) of the enclosing changes
    for line in block.changes():
        m = re.match(r"(\s*)([*+-])\s", line)
        if m:
            indent = len(m.group(1))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            stack.append([indent, line.strip()])
            items.append(stack[:])
        elif line.strip() and stack and not line.strip().startswith("["):
            stack[-1][1] += " " + line.strip()
    return ["\n".join(text for _, text in chain) for chain in items]


def patch_type(header, text, resolves):
    origin = header.get("Origin", "").strip()
    keyword = re.match(r"(upstream|backport|vendor|other)\b", origin, re.I)
    if keyword:
        return "backport" if keyword.group(1).lower() in ("upstream", "backport") else "unofficial"
    # A CVE fix taken from upstream's history: a bare Origin (a commit URL),
    # DEP-3's Applied-Upstream, or the patch as git format-patch wrote it.
    from_upstream = (origin or header.get("Applied-Upstream")
                     or re.search(r"^From [0-9a-f]{40} ", text, re.M))
    return "backport" if resolves and from_upstream else "unofficial"


def debian_patches(source_dir, releases):
    """The patches of an unpacked Debian source package as dpkg-source
    applied them, with the CVEs each resolves: those its file name or DEP-3
    header names, and those a change in debian/changelog names together with
    it, in the entries since the upstream release."""
    log = changelog(source_dir)
    source, version = log.package, log.version
    fmt = source_format(source_dir)
    patches = []
    if fmt == "3.0 (quilt)":
        for name in quilt_series(source_dir):
            text = read(os.path.join(source_dir, "debian", "patches", name))
            header = dep3_header(text)
            patches.append({"name": name,
                            "url": patch_ref(source, str(version), f"debian/patches/{name}", releases),
                            "resolves": cves(os.path.basename(name)) + header_cves(header),
                            "header": header, "text": text})
    elif fmt == "1.0" and version.debian_revision:
        # One diff for all of Debian's changes; dpkg-source applies nothing
        # else (debian/patches, if any, would be the build's business).
        name = f"{source}_{version.upstream_version}-{version.debian_revision}.diff.gz"
        patches.append({"name": name, "url": patch_ref(source, str(version), name, releases), "resolves": []})
    elif fmt != "3.0 (native)" and fmt != "1.0":
        die(f"{source_dir}: source format {fmt} is new to this script")

    entries = [b for b in log if b.version.upstream_version == version.upstream_version]
    for block in entries:
        for item in changelog_items(block):
            for p in patches:
                if names_patch(item, p["name"]):
                    p["resolves"] += cves(item)
    tied = {cve for p in patches for cve in p["resolves"]}
    for block in entries:
        text = "\n".join(block.changes())
        for cve in cves(text):
            if cve in tied:
                continue
            # The changelog names a CVE but ties it to no patch: the fix is in
            # the patches this entry names (added, most likely), or failing
            # that somewhere in Debian's diff. Named it must be, so a scanner
            # sees that Debian's version fixes it.
            fixes = [p for p in patches if names_patch(text, p["name"])]
            if not fixes:
                fixes = [p for p in patches if p["name"].endswith(".diff.gz")]
            if not fixes:
                fixes = [{"name": "debian/", "url": patch_ref(source, str(version), "debian", releases),
                          "resolves": []}]
                patches.append(fixes[0])
            for p in fixes:
                p["resolves"].append(cve)
            tied.add(cve)
    return [{"name": p["name"],
             "type": patch_type(p.get("header", {}), p.get("text", ""), p["resolves"]),
             "url": p["url"], "resolves": list(dict.fromkeys(p["resolves"]))} for p in patches]


def own_patch(path):
    """One of the project's patches (windows/patches/), with its text."""
    return {"name": f"windows/patches/{os.path.basename(path)}", "type": "unofficial", "text": read(path)}


# Which parts of a Debian source end up in the program: the library itself,
# not its tools, tests, contributed extras or Debian's packaging. The chain's
# dependencies say so in their files (notice_only, notice_skip); the
# toolchain's packages in packages-toolchain.txt (notice-only=, notice-skip=).
def toolchain_files(source):
    for _, facts in toolchain():
        if facts.get("source") == source and ("notice-only" in facts or "notice-skip" in facts):
            return tuple(w for w in facts.get("notice-only", "").split(",") if w), \
                tuple(w for w in facts.get("notice-skip", "").split(",") if w)
    return None


def wanted_files(source):
    skip_everywhere = ("debian/",)
    include, exclude = toolchain_files(source) or (
        tuple(dependency_field(source, "notice_only")), tuple(dependency_field(source, "notice_skip")))

    def wanted(pattern):
        if pattern == "*":
            return True
        if pattern.startswith(skip_everywhere + exclude):
            return False
        return not include or pattern.startswith(include)
    return wanted


def leading_comment(path):
    text = read(path)
    m = re.match(r"\s*/\*(.*?)\*/", text, re.S)
    if not m:
        die(f"{path} does not start with a comment")
    lines = [re.sub(r"^\s*\*+ ?", "", l).rstrip() for l in m.group(1).splitlines()]
    return "\n".join(l for l in lines if not set(l) <= set("*")).strip("\n") + "\n"


def debian_source_component(source_dir, releases, linked_by=None):
    log = changelog(source_dir)
    source, version = log.package, str(log.version)
    path = os.path.join(source_dir, "debian", "copyright")
    text = read(path)
    dep5 = machine_readable(text, path)
    label = source
    if dep5:
        copyright, licenses, texts = dep5_component(dep5, wanted_files(source), source)
        label = dep5.header.upstream_name or source
    else:
        # Free-form: the whole file is the notice; its copyright lines are
        # those before the part on Debian's packaging.
        upstream = re.split(r"^The Debian packaging", text, flags=re.M)[0]
        copyright = [l.strip() for l in re.findall(r"^\s*Copyright \(C\) \d.*$", upstream, re.M | re.I)]
        licenses = dependency_field(source, "notice_license") or ["see the copyright file below"]
        texts = [(f"{source}: debian/copyright", text)]
    # Notices in the source that debian/copyright leaves out, texts it lacks,
    # and the licenses those add, as the dependency's file names them.
    for rel in dependency_field(source, "notice_supplements"):
        texts.append((f"{source}: {rel}", leading_comment(os.path.join(source_dir, rel))))
        for line in leading_comment(os.path.join(source_dir, rel)).splitlines():
            if line.strip().lower().startswith("copyright") and line.strip() not in copyright:
                copyright.append(line.strip())
    for rel in dependency_field(source, "notice_texts"):
        texts.append((f"{source}: {rel}", read(os.path.join(source_dir, rel))))
    licenses += dependency_field(source, "notice_licenses")
    spdx, refs = spdx_expression(" AND ".join(licenses) if licenses else "see below",
                                 dep5_license_texts(dep5) if dep5 else {},
                                 "\n".join(body for _, body in texts))
    return {
        "id": f"debian:{source}",
        "built": True,
        "origin": f"{label} from Debian's source package {source} {version}",
        "name": label,
        "version": f"{upstream_version(version)} (Debian source package {source} {version})",
        "upstream_version": upstream_version(version),
        "license": spdx,
        "license_refs": refs,
        "supplier": DEBIAN,
        "purl": debian_purl(source, version, "source", releases),
        "patches": debian_patches(source_dir, releases),
        "copyright": copyright,
        "where": f"built from Debian's source package {source} {version}",
        "texts": texts,
        "linked_by": linked_by,
    }


def dpkg_query(package, fmt):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f", fmt, package],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        die(f"the Debian package {package} is not installed")
    return out.strip()


def gcc_component(text):
    """GCC's runtime (libgcc, libssp, libstdc++): GPL-3.0 with the GCC Runtime Library
    Exception. Debian's copyright file for GCC is free-form."""
    m = re.search(r"^GCC is Copyright \(C\)(.*?)Inc\.", text, re.S | re.M)
    exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?No Weakening of GCC Copyleft\.\n\n.*?\n\n",
                          text, re.S | re.M)
    runtime = re.search(r"^The following runtime libraries are licensed.*?\n\n.*?\n\n", text, re.S | re.M)
    if not (m and exception and runtime):
        die("the GCC copyright file no longer has the parts this script reads")
    copyright = ["Copyright (C) " + " ".join(m.group(1).split()) + " Inc."]
    texts = [("GCC Runtime Library Exception, version 3.1", exception.group(0)),
             (common_license_title("GPL-3"), read(os.path.join(COMMON_LICENSES, "GPL-3")))]
    # libstdc++'s headers, whose templates are compiled into every C++
    # program, carry two more permission notices.
    headers = sorted(glob.glob("/usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++/bits/stl_algobase.h"))
    if headers:
        blocks = re.findall(r"/\*(.*?)\*/", read(headers[-1]), re.S)
        stl = [b for b in blocks if "Hewlett-Packard" in b]
        if stl:
            body = "\n".join(re.sub(r"^\s*\* ?", "", l).rstrip() for l in stl[0].splitlines()).strip("\n")
            texts.append(("libstdc++: notices in bits/stl_algobase.h and other headers", body + "\n"))
            copyright += ["Copyright (c) 1994 Hewlett-Packard Company",
                          "Copyright (c) 1996-1998 Silicon Graphics Computer Systems, Inc."]
    return {
        "copyright": copyright,
        "license": "GPL-3.0-or-later WITH GCC-exception-3.1",
        "texts": texts,
        "note": runtime.group(0).strip("\n"),
    }


def debian_package_components(packages, releases):
    by_source = {}
    for package in packages:
        source = dpkg_query(package, "${source:Package}") or package
        by_source.setdefault(source, []).append(package)
    components = []
    for source, pkgs in sorted(by_source.items()):
        version = dpkg_query(pkgs[0], "${Version}")
        path = f"/usr/share/doc/{pkgs[0]}/copyright"
        text = read(path)
        dep5 = machine_readable(text, path)
        component = {
            "id": f"debian:{source}",
            "name": source,
            "version": f"{upstream_version(version)} (Debian package{'s' if len(pkgs) > 1 else ''} "
                       f"{', '.join(pkgs)} {version})",
            "where": f"linked from Debian's package{'s' if len(pkgs) > 1 else ''} {', '.join(pkgs)}",
        }
        if source.startswith("gcc-mingw-w64"):
            component.update(gcc_component(text))
            component["name"] = "GCC runtime libraries (libgcc, libssp, libstdc++)"
        elif dep5:
            copyright, licenses, texts = dep5_component(dep5, wanted_files(source), source)
            component.update(name=dep5.header.upstream_name or source,
                             copyright=copyright, license=" AND ".join(licenses), texts=texts)
            if source == "mingw-w64":
                component["name"] = "mingw-w64 runtime (C runtime, winpthreads)"
        else:
            component.update(copyright=[], license="see the copyright file below",
                             texts=[(f"{source}: copyright", text)])
        spdx, refs = spdx_expression(component["license"],
                                     dep5_license_texts(dep5) if dep5 else {},
                                     "\n".join(body for _, body in component["texts"]))
        component.update(license=spdx, license_refs=refs, supplier=DEBIAN,
                         upstream_version=upstream_version(version))
        # A scanner matches the binary package that was linked; where there
        # are several, each is a part of its own under the source's entry.
        binaries = [(p, dpkg_query(p, "${Version}"), dpkg_query(p, "${Architecture}")) for p in pkgs]
        if len(binaries) == 1:
            component["purl"] = debian_purl(*binaries[0], releases)
        components.append(component)
        for package, pversion, arch in binaries if len(binaries) > 1 else []:
            components.append({
                "id": f"{component['id']}/{package}", "name": package, "sbom_only": True,
                "version": pversion, "upstream_version": upstream_version(pversion),
                "license": spdx, "license_refs": refs, "supplier": DEBIAN,
                "purl": debian_purl(package, pversion, arch, releases), "parent": component["id"],
                "where": f"Debian's package {package}",
            })
    return components


# --- Qt itself ---------------------------------------------------------------

QT_DIRS = ("src/corelib/", "src/gui/", "src/widgets/", "src/platformsupport/",
           "src/plugins/platforms/windows/", "src/plugins/styles/",
           "src/plugins/imageformats/")


def qt_copyright(qtbase_src):
    """Copyright lines of Qt's own LGPL code in the modules linked."""
    lines = []
    path = os.path.join(qtbase_src, "debian", "copyright")
    dep5 = machine_readable(read(path), path)
    if not dep5:
        die(f"{path} is not in Debian's machine-readable format")
    for p in dep5.all_files_paragraphs():
        if not p.license or "LGPL-3" not in p.license.synopsis:
            continue
        if not any(pat == "*" or (pat.startswith(QT_DIRS) and "/doc/" not in pat) for pat in p.files):
            continue
        for line in (p.copyright or "").splitlines():
            line = "Copyright (C) " + line.strip()
            if line not in lines:
                lines.append(line)
    return lines


def module_version(src):
    m = re.search(r"^MODULE_VERSION\s*=\s*(\S+)", read(os.path.join(src, ".qmake.conf")), re.M)
    if not m:
        die(f"{src}/.qmake.conf has no MODULE_VERSION")
    return m.group(1)


def qt_component(cfg, qtbase_src, releases):
    version = module_version(qtbase_src)
    if cfg.version and cfg.version != version:
        die(f"the Qt in {cfg.prefix} is {cfg.version}, the source in {qtbase_src} is {version}")
    deb, origin = "", f"Qt's qtbase {version}"
    if os.path.exists(os.path.join(qtbase_src, "debian", "changelog")):
        log = changelog(qtbase_src)
        source, debian_version = log.package, str(log.version)
        deb = f" (Debian source package {source} {debian_version}, with windows/patches/ applied)"
        origin += f" from Debian's source package {source} {debian_version}"
    return {
        "origin": origin,
        "id": "qtbase",
        "name": f"Qt {version}: Qt Core, Qt Gui, Qt Widgets and their plugins",
        "version": version + deb,
        "upstream_version": version,
        "spdx": "LGPL-3.0-only",
        "supplier": DEBIAN if deb else QT_COMPANY,
        "manufacturer": QT_COMPANY,
        "purl": debian_purl(source, debian_version, "source", releases) if deb
        else f"pkg:generic/qt/qtbase@{version}",
        "patches": debian_patches(qtbase_src, releases) if deb else [],
        "license": "LGPL-3.0-only (Qt is offered under LGPL-3.0, GPL-2.0 and GPL-3.0; "
                   "this program uses it under the LGPL-3.0)",
        "copyright": qt_copyright(qtbase_src),
        "where": "https://www.qt.io, statically linked; see \"Relinking with a modified Qt\" below",
        "texts": lgpl_texts(),
    }


def lgpl_texts():
    # The LGPL-3.0 is a set of additional permissions on top of the GPL-3.0,
    # so both texts go with it.
    return [(common_license_title(n), read(os.path.join(COMMON_LICENSES, n))) for n in ("LGPL-3", "GPL-3")]


def qtmain_component(qtbase_src):
    path = os.path.join(qtbase_src, "src", "winmain", "qtmain_win.cpp")
    text = read(path)
    m = re.search(r"BSD License Usage\n(.*?)\$QT_END_LICENSE\$", text, re.S)
    c = re.findall(r"Copyright \(C\) [^\n]*", text)
    if not m:
        die(f"{path} has no BSD license block")
    body = "\n".join(re.sub(r"^\*\* ?", "", l).rstrip() for l in m.group(1).splitlines()).strip("\n")
    return {
        "id": "qtbase:qtmain",
        "name": "Qt WinMain (qtmain), the program's Windows entry point",
        "version": module_version(qtbase_src),
        "license": "BSD-3-Clause",
        "parent": "qtbase",
        "manufacturer": QT_COMPANY,
        "copyright": c,
        "where": "qtbase, src/winmain",
        "texts": [("Qt WinMain: BSD license", body + "\n")],
    }


def qtimageformats_component(src, plugins, releases, tarball=None):
    lines = []
    for name in plugins:
        for path in sorted(glob.glob(os.path.join(src, "src", "plugins", "imageformats", name[1:], "*"))):
            if os.path.isfile(path):
                for line in re.findall(r"Copyright \(C\) [^\n]*", read(path)):
                    if line.strip() not in lines:
                        lines.append(line.strip())
    version = module_version(src)
    sbom = {"upstream_version": version, "manufacturer": QT_COMPANY, "supplier": QT_COMPANY}
    origin = f"Qt Image Formats {version}"
    if os.path.exists(os.path.join(src, "debian", "changelog")):
        log = changelog(src)
        source, debian_version = log.package, str(log.version)
        origin += f" from Debian's source package {source} {debian_version}"
        sbom.update(supplier=DEBIAN, purl=debian_purl(source, debian_version, "source", releases),
                    patches=debian_patches(src, releases))
    elif tarball:
        sbom.update(tarball_purl(tarball, version))
        origin += f" from Qt's tarball {os.path.basename(tarball)}"
    origin += ", with windows/patches/ applied"
    return {
        **sbom,
        "origin": origin,
        "id": "qtimageformats",
        "name": f"Qt Image Formats {version}: the plugins " + ", ".join(sorted(plugins)),
        "version": version,
        "license": "LGPL-3.0-only",
        "copyright": lines,
        "where": "https://www.qt.io, statically linked; see \"Relinking with a modified Qt\" below",
        "texts": lgpl_texts(),
    }


def plugin_targets(src, module):
    """{TARGET: module} of the plugin projects in a Qt source tree."""
    targets = {}
    for pro in glob.glob(os.path.join(src, "src", "plugins", "**", "*.pro"), recursive=True):
        m = re.search(r"^TARGET\s*=\s*(\S+)", read(pro), re.M)
        if m:
            targets[m.group(1)] = module
    return targets


def pri_sources(pri):
    return {os.path.splitext(os.path.basename(s))[0] + ".o"
            for s in re.findall(r"\$\$PWD/(\S+\.(?:c|cpp))", read(pri))}


# --- output ------------------------------------------------------------------


def text_key(body):
    return hashlib.sha256(" ".join(body.split()).encode()).hexdigest()


def field(label, value):
    return textwrap.wrap(value, 78, initial_indent=f"{label:<11}", subsequent_indent=" " * 11,
                         break_long_words=False, break_on_hyphens=False)


def render(components, relink_section):
    texts, text_numbers = [], {}
    for c in components:
        c["refs"] = []
        for title, body in c["texts"]:
            key = text_key(body)
            if key not in text_numbers:
                texts.append((title, body))
                text_numbers[key] = len(texts)
            if text_numbers[key] not in c["refs"]:
                c["refs"].append(text_numbers[key])

    out = []
    title = f"Third-party notices for {PROGRAM}"
    out += [title, "=" * len(title), ""]
    out += textwrap.wrap(
        f"{PROGRAM} is one statically linked program. Besides its own code, which is under "
        "the MIT license (LIZENZ.txt), it contains the components listed below. Each entry gives the "
        "component's name, version, license and copyright lines, and the numbers of its license "
        "texts, which follow at the end, each one once.", 78)
    out += ["", "Contents", "--------", ""]
    for i, c in enumerate(components, 1):
        out += textwrap.wrap(f"{i:4}. {c['name']}", 78, subsequent_indent=" " * 6)
    out += ["", "", "Components", "==========", ""]
    for i, c in enumerate(components, 1):
        heading = textwrap.wrap(f"{i}. {c['name']}", 78, subsequent_indent="    ")
        out += heading + ["-" * max(len(h) for h in heading)]
        out.append(f"Id:        {c['id']}")
        out += field("Version:", c["version"])
        out += field("License:", c["license"])
        if c["refs"]:
            out += field("Texts:", ", ".join(f"[{n}]" for n in c["refs"]))
        out += field("Source:", c["where"])
        if c["copyright"]:
            out.append("Copyright:")
            for line in c["copyright"]:
                out += textwrap.wrap(line, 78, initial_indent="  ", subsequent_indent="    ",
                                     break_long_words=False, break_on_hyphens=False)
        if c.get("note"):
            out += [""] + c["note"].splitlines()
        out.append("")
    lgpl = [text_numbers[k] for k in (text_key(b) for _, b in lgpl_texts())]
    relink = relink_section(components, {"lgpl": lgpl})
    out += ["", relink.rstrip("\n"), "", "", "License texts", "=============", ""]
    for n, (title, body) in enumerate(texts, 1):
        heading = f"[{n}] {title}"
        out += [heading, "-" * min(len(heading), 78), "", body.rstrip("\n"), "", ""]
    return "\n".join(line.rstrip() for line in out).rstrip("\n") + "\n"


def relink_section(components, numbers):
    qt = [c for c in components if c["id"] in ("qtbase", "qtimageformats")]
    others = [c for c in components if c["id"].startswith("debian:") and c.get("built")]
    built = [c["origin"] for c in qt + others]
    lgpl = ", ".join(f"[{n}]" for n in numbers["lgpl"])
    paragraphs = [
        f"{PROGRAM} contains Qt, linked statically (entries "
        + ", ".join(str(components.index(c) + 1) for c in qt)
        + f" above). Qt is under the GNU Lesser General Public License, version 3 (texts {lgpl}), "
        "which lets you change Qt and use the program with your changed Qt.",
        f"The corresponding source of Qt and of every library built for the program, and with "
        f"it what you need to relink the program, is in the sources archive {SOURCES_ARCHIVE}, "
        "published beside the executable (<version> as in the name of the zip this file came "
        "in). It holds the program's source, under the MIT license (LIZENZ.txt), and every "
        "source file the build used: " + "; ".join(built) + ", and the changes in "
        "windows/patches/. Run on Debian 12 in it, scripts/build-windows builds the same "
        "executable again without network: a static Qt with the configure options written in "
        f"windows/deps/{deps.qtbase().name}.sh, and the program linked against it. The compiler's runtime, "
        "mingw-w64's and zlib come from Debian's binary packages at the versions that "
        "windows/sources.lock in that archive names; Debian publishes their sources.",
        "To use a changed Qt, change its source, for example by adding a patch to "
        "windows/patches/, and run scripts/build-windows: a changed patch, source or configure "
        "option makes it build Qt anew before it links the program. Qt's sources are also "
        "available at https://download.qt.io/archive/qt/.",
    ]
    out = ["Relinking with a modified Qt", "============================", ""]
    for p in paragraphs:
        out += textwrap.wrap(p, 78, break_long_words=False, break_on_hyphens=False) + [""]
    return "\n".join(out)


# --- the component list ------------------------------------------------------

QT_LIBRARIES = {"Qt5Core": "Qt Core", "Qt5Gui": "Qt Gui", "Qt5Widgets": "Qt Widgets"}


def linked_plugins(map_path):
    """The Qt plugins whose archives a link map (ld -Map) took members from."""
    return set(re.findall(r"/plugins/[^/\s]+/lib(\w+)\.a\(", read(map_path)))


def qt_parts(components, qtbase_plugins, if_plugins, conditions):
    """Qt's libraries and the plugins linked, as parts of their module, with
    what each one links."""
    ids = {c["id"] for c in components}
    zlib = "qtbase:zlib" if conditions["zlib"] else f"debian:{zlib_package()[1]}"
    runtime = [i for i in ("debian:mingw-w64", "debian:gcc-mingw-w64") if i in ids]
    bundled = {}
    for c in components:
        if c.get("linked_by"):
            bundled.setdefault(c["linked_by"], []).append(c["id"])
    qtbase = next(c for c in components if c["id"] == "qtbase")
    depends = {
        "Qt5Core": bundled.get("Qt5Core", []) + [zlib] + runtime,
        "Qt5Gui": ["qtbase:Qt5Core"] + bundled.get("Qt5Gui", []) + [zlib],
        "Qt5Widgets": ["qtbase:Qt5Gui", "qtbase:Qt5Core"],
    }
    parts = []
    for lib, name in QT_LIBRARIES.items():
        parts.append({"id": f"qtbase:{lib}", "name": name, "depends": depends[lib]})
    for module, plugins in (("qtbase", qtbase_plugins), ("qtimageformats", if_plugins)):
        for plugin in sorted(plugins):
            needs = ["qtbase:Qt5Widgets"] if plugin.endswith("style") else ["qtbase:Qt5Gui"]
            needs += bundled.get(plugin, [])
            needs += [f"debian:{source}" for archive, _, source in deps.plugin_links() if archive == plugin]
            parts.append({"id": f"{module}:plugin:{plugin}", "name": f"{plugin} plugin",
                          "depends": [n for n in needs if n in ids or n.startswith("qtbase:Qt5")],
                          "parent": module})
    for part in parts:
        part.update(sbom_only=True, type="library", license="LGPL-3.0-only",
                    version=qtbase["upstream_version"], upstream_version=qtbase["upstream_version"],
                    manufacturer=QT_COMPANY)
        part.setdefault("parent", "qtbase")
    return parts


def component_list(components, parts, conditions):
    """The components as JSON: the same list the notices are rendered from,
    with what the bill of materials needs of each."""
    ids = {c["id"] for c in components}
    zlib = "qtbase:zlib" if conditions["zlib"] else f"debian:{zlib_package()[1]}"
    # What the chain's libraries link, as their files say (needs).
    extra_depends = {f"debian:{d.locked().name}": [zlib] for d in deps.load().values()
                     if "zlib" in d.get("needs")}
    out = []
    for c in components:
        entry = {
            "id": c["id"],
            "name": c["name"],
            # Qt records no version for some of its bundled code.
            "version": c["upstream_version"] if "upstream_version" in c else c["version"],
            "license": c.get("spdx", c["license"]),
            "license_refs": c.get("license_refs", {}),
            "parent": c.get("parent"),
            "supplier": c.get("supplier"),
            "manufacturer": c.get("manufacturer"),
            "purl": c.get("purl"),
            "source": c.get("source"),
            "homepage": c.get("homepage"),
            "copyright": c.get("copyright", []),
            "depends": list(dict.fromkeys(d for d in c.get("depends", extra_depends.get(c["id"], []))
                                          if d in ids)),
            "patches": c.get("patches"),
            "notice": not c.get("sbom_only", False),
        }
        out.append({k: v for k, v in entry.items() if v not in (None, [], {})})
    program = [p["id"] for p in parts]
    program += [i for i in ("qtbase:qtmain", "debian:mingw-w64", "debian:gcc-mingw-w64") if i in ids]
    return json.dumps({"program_depends": program, "components": out},
                      indent=2, ensure_ascii=False) + "\n"


def add_own_patches(components, patches, qtbase_src, qtimageformats_src, debian_srcs):
    """The project's patches (RECIPE=FILE, RECIPE the base name of a source
    folder) go with the component built from that folder, after Debian's."""
    folders = {os.path.basename(os.path.normpath(qtbase_src)): "qtbase"}
    if qtimageformats_src:
        folders[os.path.basename(os.path.normpath(qtimageformats_src))] = "qtimageformats"
    for d in debian_srcs:
        folders[os.path.basename(os.path.normpath(d))] = f"debian:{changelog(d).package}"
    by_id = {c["id"]: c for c in components}
    for given in patches:
        recipe, _, path = given.partition("=")
        if recipe not in folders or not path:
            die(f"--patch {given}: RECIPE=FILE, with RECIPE one of the source folders "
                f"({', '.join(sorted(folders))})")
        c = by_id.get(folders[recipe])
        if c is None:
            die(f"--patch {given}: nothing from {recipe} is in the program")
        c.setdefault("patches", []).append(own_patch(path))
        if c.get("built"):
            c["where"] += f", with {c['patches'][-1]['name']} applied"


def notices_and_list(qt_prefix, qtbase_src, releases, qtimageformats_src=None,
                     qtimageformats_tarball=None, debian_srcs=(), debian_packages=(),
                     patches=(), link_map=None, with_list=False):
    """The text of THIRD-PARTY-NOTICES.txt and, with_list, of the component
    list (else None), for the program built with the static Qt in qt_prefix
    from these sources; third-party-notices' options say what each is."""
    cfg = QtConfig(qt_prefix)
    plugins = cfg.plugins()
    if "qwindows" not in plugins:
        die(f"{qt_prefix} has no Windows platform plugin (plugins/platforms/libqwindows.a)")

    targets = plugin_targets(qtbase_src, "qtbase")
    if qtimageformats_src:
        targets.update(plugin_targets(qtimageformats_src, "qtimageformats"))
    qtbase_plugins, if_plugins = [], []
    for name in plugins:
        module = targets.get(name)
        if module == "qtbase":
            qtbase_plugins.append(name)
        elif module == "qtimageformats":
            if_plugins.append(name)
        else:
            die(f"plugin {plugins[name]}: no .pro file in qtbase's source nor the image-formats "
                "module's (--qtimageformats-src) builds it")

    components = [qt_component(cfg, qtbase_src, releases)]
    if os.path.exists(os.path.join(qt_prefix, "lib", "libqtmain.a")):
        components.append(qtmain_component(qtbase_src))

    conditions = qtbase_conditions(cfg)
    third = qtbase_third_party(qtbase_src, conditions)

    # A source of the chain that nothing of the executable links (one that
    # only a plugin left out would link) needs no notice, nor do its patches.
    map_text = read(link_map) if link_map else None

    def linked(source):
        return (map_text is None or deps.by_source(source) is None
                or any(f"/{lib}(" in map_text for lib in dependency_field(source, "libraries")))

    debian_sources, unlinked = {}, set()
    for d in debian_srcs:
        source = changelog(d).package
        if linked(source):
            debian_sources[source] = d
        else:
            unlinked.add(os.path.basename(os.path.normpath(d)))
    debian_srcs = list(debian_sources.values())
    patches = [p for p in patches if p.partition("=")[0] not in unlinked]
    system = system_libraries(cfg)
    for source in system:
        if source not in debian_sources and linked(source):
            die(f"this Qt links the system's {source} instead of its own copy: pass its Debian "
                "source with --debian-src")

    if if_plugins:
        components.append(qtimageformats_component(qtimageformats_src, if_plugins, releases,
                                                   qtimageformats_tarball))
        # The plugins that link a library of the chain carry the module's copy
        # of it or link the system's (here: one built from Debian's source).
        for plugin, folder, source in deps.plugin_links():
            if plugin not in if_plugins:
                continue
            lib = os.path.basename(folder)
            pri = os.path.join(qtimageformats_src, f"{folder}.pri")
            if pri_sources(pri) & set(archive_members(plugins[plugin])):
                for entry in load_attributions(os.path.join(qtimageformats_src, folder,
                                                            "qt_attribution.json")):
                    entry["_root"] = qtimageformats_src
                    third.append(attribution_component(entry, "qtimageformats", "qtimageformats"))
            elif source not in debian_sources:
                die(f"the {plugin} plugin links a {lib} built elsewhere: pass its Debian source "
                    f"with --debian-src")
    components += sorted(third, key=lambda c: c["name"].lower())
    components += [debian_source_component(d, releases, system.get(source))
                   for source, d in sorted(debian_sources.items())]

    packages = toolchain_packages()
    if not conditions["zlib"]:
        packages.insert(0, zlib_package()[0])
    packages += [p for p in debian_packages if p not in packages]
    components += debian_package_components(packages, releases)

    add_own_patches(components, patches, qtbase_src, qtimageformats_src, debian_srcs)
    notices = render([c for c in components if not c.get("sbom_only")], relink_section)
    listed = None
    if with_list:
        linked = linked_plugins(link_map) if link_map else set(plugins)
        parts = qt_parts(components, [p for p in qtbase_plugins if p in linked],
                         [p for p in if_plugins if p in linked], conditions)
        listed = component_list(components + parts, parts, conditions)
    return notices, listed
