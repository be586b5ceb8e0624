# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Qt's side of the notices: the configuration of the installed Qt, which
of qtbase's attributions and bundled copies it compiles in (as qtbase's
dependency file says), Qt's own components (qtbase, qtmain, the image-formats
module) and, for the component list, Qt's libraries and plugins as parts."""

import glob
import hashlib
import json
import os
import re

from . import deps
from .errors import Stop
from .pedigree import COMMON_LICENSES, DEBIAN, changelog, common_license_title, debian_patches, debian_purl, \
    machine_readable, purl_part, read, spdx_expression, zlib_package

# Who makes Qt, for the component list (pedigree's DEBIAN supplies it where
# Debian's source was built).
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
            raise Stop(f"{prefix} is not an installed Qt (no mkspecs/modules/qt_lib_core_private.pri)")

    def on(self, feature):
        if feature in self.enabled:
            return True
        if feature in self.disabled:
            return False
        # A feature the configuration never mentions is one this Qt version
        # lacks or a typo here; guessing either way could drop a notice.
        raise Stop(f"the Qt configuration in {self.prefix} says nothing of feature '{feature}'")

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
        raise Stop(f"{path} is not an ar archive")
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
        raise Stop(f"{json_path}: {e}")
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
                raise Stop(f"{path}: attribution '{entry['Id']}' is new to this script; "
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
        raise Stop(f"{path} is not in Debian's machine-readable format")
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
        raise Stop(f"{src}/.qmake.conf has no MODULE_VERSION")
    return m.group(1)


def qt_component(cfg, qtbase_src, releases):
    version = module_version(qtbase_src)
    if cfg.version and cfg.version != version:
        raise Stop(f"the Qt in {cfg.prefix} is {cfg.version}, the source in {qtbase_src} is {version}")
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
        raise Stop(f"{path} has no BSD license block")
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


def qtimageformats_component(module, src, plugins, releases, tarball=None):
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
        "id": module,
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


# --- Qt's libraries and plugins, as parts of the component list ---------------

QT_LIBRARIES = {"Qt5Core": "Qt Core", "Qt5Gui": "Qt Gui", "Qt5Widgets": "Qt Widgets"}


def linked_plugins(map_path):
    """The Qt plugins whose archives a link map (ld -Map) took members from."""
    return set(re.findall(r"/plugins/[^/\s]+/lib(\w+)\.a\(", read(map_path)))


def qt_parts(components, qtbase_plugins, module, if_plugins, conditions):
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
    for of, plugins in (("qtbase", qtbase_plugins), (module, if_plugins)):
        for plugin in sorted(plugins):
            needs = ["qtbase:Qt5Widgets"] if plugin.endswith("style") else ["qtbase:Qt5Gui"]
            needs += bundled.get(plugin, [])
            needs += [f"debian:{source}" for archive, _, source in deps.plugin_links() if archive == plugin]
            parts.append({"id": f"{of}:plugin:{plugin}", "name": f"{plugin} plugin",
                          "depends": [n for n in needs if n in ids or n.startswith("qtbase:Qt5")],
                          "parent": of})
    for part in parts:
        part.update(sbom_only=True, type="library", license="LGPL-3.0-only",
                    version=qtbase["upstream_version"], upstream_version=qtbase["upstream_version"],
                    manufacturer=QT_COMPANY)
        part.setdefault("parent", "qtbase")
    return parts
