# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The pedigree of what the notices name that Debian supplies: a Debian
source package the chain builds (its copyright file, read as DEP-5 where it
is, its changelog, its patches and the CVEs they resolve) and the
toolchain's packages that the executable links (packages-toolchain.txt and
dpkg); their package URLs and SPDX license expressions. Debian's files are
read with python3-debian. read, which every notices module uses, is here as
the lowest of them."""

import glob
import io
import os
import re
import subprocess
import urllib.parse

from debian.changelog import Changelog, ChangelogParseError
from debian.copyright import Copyright, NotMachineReadableError
from debian.deb822 import Deb822
from debian.debian_support import Version

from . import deps
from .errors import Stop
from .lockfile import RELEASES, read_lock, toolchain_list


# A source file's text (replacing what is not UTF-8), for this module and
# those above it.
def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError as e:
        raise Stop(f"cannot read {path}: {e.strerror}")


TOOLCHAIN_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "packages-toolchain.txt")


def read_toolchain(path=TOOLCHAIN_LIST):
    """The toolchain's packages whose files the executable links, as
    packages-toolchain.txt marks them: [(package, {word: value})] in its
    order, the words after the name (linked or zlib, source=, notice-only=,
    notice-skip=)."""
    return [(name, facts) for name, facts in toolchain_list(path) if "linked" in facts or "zlib" in facts]


TOOLCHAIN = None


def toolchain():
    global TOOLCHAIN
    if TOOLCHAIN is None:
        # Kept only once checked: a caller that goes on after the Stop must
        # not find the faulty list taken for good.
        found = read_toolchain()
        zlib = [(p, f) for p, f in found if "zlib" in f]
        if len(zlib) != 1 or not zlib[0][1].get("source"):
            raise Stop(f"{TOOLCHAIN_LIST} marks {len(zlib)} packages as zlib, with its source; it marks one")
        TOOLCHAIN = found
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
    return {(e.name, e.version): f"debian-{RELEASES[e.release]}"
            for e in read_lock(path) if e.kind == "debian"}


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


# --- Debian copyright files and changelogs -----------------------------------


def machine_readable(text, path):
    """A copyright file in Debian's machine-readable format (DEP-5), or None
    for a free-form one."""
    try:
        return Copyright(io.StringIO(text), strict=False)
    except NotMachineReadableError:
        return None
    except ValueError as e:
        raise Stop(f"{path}: {e}")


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
        raise Stop(f"cannot read {path}: {e}")
    if not log.package or not log.version:
        raise Stop(f"{path} does not start with 'name (version)'")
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
        raise Stop(f"{source_dir}: source format {fmt} is new to this script")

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
        raise Stop(f"{path} does not start with a comment")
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
        raise Stop(f"the Debian package {package} is not installed")
    return out.strip()


def gcc_component(text):
    """GCC's runtime (libgcc, libssp, libstdc++): GPL-3.0 with the GCC Runtime Library
    Exception. Debian's copyright file for GCC is free-form."""
    m = re.search(r"^GCC is Copyright \(C\)(.*?)Inc\.", text, re.S | re.M)
    exception = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?No Weakening of GCC Copyleft\.\n\n.*?\n\n",
                          text, re.S | re.M)
    runtime = re.search(r"^The following runtime libraries are licensed.*?\n\n.*?\n\n", text, re.S | re.M)
    if not (m and exception and runtime):
        raise Stop("the GCC copyright file no longer has the parts this script reads")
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
