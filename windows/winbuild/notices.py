# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The third-party components of the Windows executable, read from the
sources that were built into it: THIRD-PARTY-NOTICES.txt and the same list
of components as JSON, from which windows/components/bill-of-materials
renders the bill of materials. windows/components/third-party-notices is its
command; windows/checks/components/ tests it on fixtures.

Every component is written with an "Id:" line that
windows/components/check-notices compares with the link map. What each
component says is pedigree's (Debian's sources and packages) and
qtcomponents' (Qt); here they are put together and rendered.
"""

import hashlib
import json
import os
import textwrap

from . import deps
from .errors import Stop
from .pedigree import changelog, debian_package_components, debian_source_component, dependency_field, \
    own_patch, read, toolchain_packages, zlib_package
from .qtcomponents import QtConfig, archive_members, attribution_component, lgpl_texts, linked_plugins, \
    load_attributions, plugin_targets, pri_sources, qt_component, qt_parts, qtbase_conditions, qtbase_third_party, \
    qtimageformats_component, qtmain_component, system_libraries

PROGRAM = "Sonavi-Voreinstellungen.exe"
SOURCES_ARCHIVE = "Sonavi-Voreinstellungen-<version>-sources.tar"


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


def relink_section(components, numbers, qt_ids):
    qt = [c for c in components if c["id"] in qt_ids]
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


def add_own_patches(components, patches, qtbase_src, qt_module, debian_srcs):
    """The project's patches (FOLDER=FILE, FOLDER the base name of a source
    folder) go with the component built from that folder, after Debian's."""
    folders = {os.path.basename(os.path.normpath(qtbase_src)): "qtbase"}
    if qt_module:
        folders[os.path.basename(os.path.normpath(qt_module[1]))] = qt_module[0]
    for d in debian_srcs:
        folders[os.path.basename(os.path.normpath(d))] = f"debian:{changelog(d).package}"
    by_id = {c["id"]: c for c in components}
    for given in patches:
        folder, _, path = given.partition("=")
        if folder not in folders or not path:
            raise Stop(f"--patch {given}: FOLDER=FILE, with FOLDER one of the source folders "
                       f"({', '.join(sorted(folders))})")
        c = by_id.get(folders[folder])
        if c is None:
            raise Stop(f"--patch {given}: nothing from {folder} is in the program")
        c.setdefault("patches", []).append(own_patch(path))
        if c.get("built"):
            c["where"] += f", with {c['patches'][-1]['name']} applied"


def notices_and_list(qt_prefix, qtbase_src, releases, qt_module=None,
                     qt_module_tarball=None, debian_srcs=(), debian_packages=(),
                     patches=(), link_map=None, with_list=False):
    """The text of THIRD-PARTY-NOTICES.txt and, with_list, of the component
    list (else None), for the program built with the static Qt in qt_prefix
    from these sources; qt_module is (NAME, SOURCE) of the module of
    image-format plugins, if any; third-party-notices' options say what each
    is."""
    module_name, module_src = qt_module or (None, None)
    cfg = QtConfig(qt_prefix)
    plugins = cfg.plugins()
    if "qwindows" not in plugins:
        raise Stop(f"{qt_prefix} has no Windows platform plugin (plugins/platforms/libqwindows.a)")

    targets = plugin_targets(qtbase_src, "qtbase")
    if module_src:
        targets.update(plugin_targets(module_src, module_name))
    qtbase_plugins, if_plugins = [], []
    for name in plugins:
        module = targets.get(name)
        if module == "qtbase":
            qtbase_plugins.append(name)
        elif module is not None and module == module_name:
            if_plugins.append(name)
        else:
            raise Stop(f"plugin {plugins[name]}: no .pro file in qtbase's source nor the image-formats "
                       "module's (--qt-module) builds it")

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
            raise Stop(f"this Qt links the system's {source} instead of its own copy: pass its Debian "
                       "source with --debian-src")

    if if_plugins:
        components.append(qtimageformats_component(module_name, module_src, if_plugins, releases,
                                                   qt_module_tarball))
        # The plugins that link a library of the chain carry the module's copy
        # of it or link the system's (here: one built from Debian's source).
        for plugin, folder, source in deps.plugin_links():
            if plugin not in if_plugins:
                continue
            lib = os.path.basename(folder)
            pri = os.path.join(module_src, f"{folder}.pri")
            if pri_sources(pri) & set(archive_members(plugins[plugin])):
                for entry in load_attributions(os.path.join(module_src, folder, "qt_attribution.json")):
                    entry["_root"] = module_src
                    third.append(attribution_component(entry, module_name, module_name))
            elif source not in debian_sources:
                raise Stop(f"the {plugin} plugin links a {lib} built elsewhere: pass its Debian source "
                           f"with --debian-src")
    components += sorted(third, key=lambda c: c["name"].lower())
    components += [debian_source_component(d, releases, system.get(source))
                   for source, d in sorted(debian_sources.items())]

    packages = toolchain_packages()
    if not conditions["zlib"]:
        packages.insert(0, zlib_package()[0])
    packages += [p for p in debian_packages if p not in packages]
    components += debian_package_components(packages, releases)

    add_own_patches(components, patches, qtbase_src, qt_module, debian_srcs)
    qt_ids = {"qtbase", module_name}
    notices = render([c for c in components if not c.get("sbom_only")],
                     lambda shown, numbers: relink_section(shown, numbers, qt_ids))
    listed = None
    if with_list:
        linked = linked_plugins(link_map) if link_map else set(plugins)
        parts = qt_parts(components, [p for p in qtbase_plugins if p in linked],
                         module_name, [p for p in if_plugins if p in linked], conditions)
        listed = component_list(components + parts, parts, conditions)
    return notices, listed
