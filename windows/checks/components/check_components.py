#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The component list and its bill of materials, on small fixtures: a fake
Debian source package (libfake/: a DEP-5 copyright file, a changelog whose
two entries since the upstream release name CVEs, a quilt series with a
DEP-3 header, a patch named after its CVE, one tied by a changelog line and
one only by the entry that added it) and a fake Qt whose configuration takes
libraries from the system or not.

Usage: check_components.py   (windows/components/ beside it is the one tested)
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "components")
FAKE = os.path.join(HERE, "libfake")

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.join(HERE, "..", ".."))
from winbuild import deps, errors, notices, pedigree, qtcomponents  # noqa: E402
from winbuild.fetching import toolchain_names  # noqa: E402


def libfake_locked(release):
    """The releases of the sources, as a lock that names libfake's gives them."""
    with tempfile.TemporaryDirectory() as tmp:
        lock = os.path.join(tmp, "sources.lock")
        write(lock, "# a test lock\n\nSource: libfake\nVersion: 1:1.2.3-2+deb12u1\n"
                    f"Release: {release}\nWhy: a test\n")
        return pedigree.read_locked_releases(lock)


# Named by the source's package URL, never by an archive's address.
PURL = "pkg:deb/debian/libfake@1%3A1.2.3-2%2Bdeb12u1?arch=source&distro=debian-12"
PATCHES = PURL + "#debian/patches"


class DebianPatches(unittest.TestCase):
    def setUp(self):
        self.releases = libfake_locked("bookworm")
        self.tmp = tempfile.mkdtemp()
        self.src = os.path.join(self.tmp, "libfake")
        shutil.copytree(FAKE, self.src)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def patches(self):
        return {p["name"]: p for p in pedigree.debian_patches(self.src, self.releases)}

    def test_every_patch_of_the_series_with_its_cves(self):
        # name: (type, CVEs), in the order of the series
        expected = {
            # DEP-3 Origin says upstream; the CVE in its description's first
            # line, not the one its longer text mentions.
            "fix-overflow.patch": ("backport", ["CVE-2099-0001"]),
            # Named after its CVE, taken from upstream's git.
            "CVE-2099-0002.patch": ("backport", ["CVE-2099-0002"]),
            # A changelog line names it with its CVE.
            "harden-parser.patch": ("unofficial", ["CVE-2099-0003"]),
            # The CVE is tied to no patch, but its entry added this one.
            "reader-crash.patch": ("unofficial", ["CVE-2099-0004"]),
        }
        got = self.patches()
        self.assertEqual(list(got), list(expected))
        for name, (kind, resolves) in expected.items():
            with self.subTest(name):
                self.assertEqual((got[name]["type"], got[name]["resolves"]), (kind, resolves))
                self.assertEqual(got[name]["url"], f"{PATCHES}/{name}")

    def test_the_release_is_the_one_the_lock_names(self):
        # Whatever this machine runs: a source from Debian 13 built in a
        # Debian 12 root is Debian 13's.
        component = pedigree.debian_source_component(self.src, libfake_locked("trixie"))
        self.assertTrue(component["purl"].endswith("?arch=source&distro=debian-13"), component["purl"])
        self.assertTrue(all(p["url"].startswith(component["purl"] + "#") for p in component["patches"]))

    def test_cves_of_older_upstream_versions_stay_out(self):
        named = [c for p in self.patches().values() for c in p["resolves"]]
        self.assertNotIn("CVE-2098-0001", named)  # the entry of 1.2.2
        self.assertNotIn("CVE-2098-0002", named)  # context in a description

    def test_a_cve_no_patch_can_be_tied_to_goes_to_debians_packaging(self):
        path = os.path.join(self.src, "debian", "changelog")
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text.replace("  * Add reader-crash.patch.\n", ""))
        got = self.patches()
        self.assertEqual(got["reader-crash.patch"]["resolves"], [])
        self.assertEqual(got["debian/"]["resolves"], ["CVE-2099-0004"])
        self.assertEqual(got["debian/"]["url"], PURL + "#debian")

    def test_a_format_1_0_package_has_its_one_diff_for_every_cve(self):
        shutil.rmtree(os.path.join(self.src, "debian", "source"))
        shutil.rmtree(os.path.join(self.src, "debian", "patches"))
        got = list(self.patches().values())
        self.assertEqual(got, [{
            "name": "libfake_1.2.3-2+deb12u1.diff.gz", "type": "unofficial",
            "url": PURL + "#libfake_1.2.3-2+deb12u1.diff.gz",
            "resolves": ["CVE-2099-0004", "CVE-2099-0001", "CVE-2099-0002", "CVE-2099-0003"]}])

    def test_cve_ids_as_changelogs_and_file_names_write_them(self):
        for text, expected in [
            ("CVE-2023-0800_CVE-2023-0801_CVE-2023-0802.patch",
             ["CVE-2023-0800", "CVE-2023-0801", "CVE-2023-0802"]),
            ("CVE-2026-33416-2.patch", ["CVE-2026-33416"]),
            ("previously fixed CVE 2026-33416.", ["CVE-2026-33416"]),
            ("cve-2024-7006 and again CVE-2024-7006", ["CVE-2024-7006"]),
            ("NOTCVE-2024-1 CVE-20245-1", []),
        ]:
            with self.subTest(text):
                self.assertEqual(pedigree.cves(text), expected)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# The features qtbase_conditions asks about for Qt's own code, all off; those
# of the bundled copies are qtbase's file's (bundled).
OWN_FEATURES = {"easingcurve", "topleveldomain", "codecs", "big_codecs", "icu", "opengl", "vulkan", "angle"}
with errors.exits():
    QT = deps.qtbase()
    COPIES = [c for c in QT.copies() if c.ids]


def copy_features(system_on=(), uses_off=()):
    """The features of a configuration that compiles every copy but those
    whose system feature is in system_on or whose uses feature is in
    uses_off: {feature: on}."""
    features = {f: False for f in OWN_FEATURES}
    for c in COPIES:
        if c.uses:
            features[c.uses] = c.uses not in uses_off
        if c.system:
            features[c.system] = c.system in system_on
    return features


def fake_qt(root, features):
    """A Qt prefix whose configuration has FEATURES ({feature: on}), and a
    qtbase source with the attributions of its bundled copies, each at
    version 1.2.N."""
    prefix, src = os.path.join(root, "prefix"), os.path.join(root, "qtbase")
    write(os.path.join(prefix, "mkspecs", "qconfig.pri"), "QT_VERSION = 5.15.8\n")
    write(os.path.join(prefix, "mkspecs", "qmodule.pri"),
          f"QT.global_private.enabled_features = {' '.join(sorted(f for f, on in features.items() if on))}\n"
          f"QT.global_private.disabled_features = {' '.join(sorted(f for f, on in features.items() if not on))}\n")
    write(os.path.join(prefix, "mkspecs", "modules", "qt_lib_core_private.pri"), "\n")
    write(os.path.join(src, ".qmake.conf"), "MODULE_VERSION = 5.15.8\n")
    for n, c in enumerate(COPIES):
        folder = os.path.join(src, c.folder)
        write(os.path.join(folder, "qt_attribution.json"), json.dumps([{
            "Id": i, "Name": i, "Version": f"1.2.{n}", "LicenseId": "MIT",
            "LicenseFile": "LICENSE", "Copyright": f"Copyright (C) 2099 {i} authors"} for i in c.ids]))
        write(os.path.join(folder, "LICENSE"), f"{c.library}'s license\n")
        for i in c.ids:
            for extra in qtcomponents.EXTRA_LICENSE_FILES.get(i, []):
                write(os.path.normpath(os.path.join(folder, extra)), "another license\n")
    return qtcomponents.QtConfig(prefix), src


class SystemLibraries(unittest.TestCase):
    """What qtbase's file says of its bundled copies (bundled) reaches the
    notices: a copy is listed while Qt compiles it, and the library of the
    chain that stands in for it otherwise is linked by the part it names."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def bundled(self, features):
        cfg, src = fake_qt(os.path.join(self.tmp, str(len(os.listdir(self.tmp)))), features)
        return {c["id"]: c for c in qtcomponents.qtbase_third_party(src, qtcomponents.qtbase_conditions(cfg))}, cfg

    def test_a_bundled_copy_is_listed_only_while_qt_compiles_it(self):
        self.assertTrue(COPIES, "qtbase's file lists no bundled copy with its Ids")
        every = {f"{QT.name}:{i}" for c in COPIES for i in c.ids}
        found, _ = self.bundled(copy_features())
        self.assertEqual(set(found), every)
        for n, c in enumerate(COPIES):
            self.assertEqual(found[f"{QT.name}:{c.ids[0]}"]["upstream_version"], f"1.2.{n}")
            self.assertEqual(found[f"{QT.name}:{c.ids[0]}"]["linked_by"], c.linked_by)
        for c in COPIES:
            # Qt takes the system's library, or nothing uses the copy.
            configured = [(f"with {c.system}", copy_features(system_on={c.system}))] if c.system else []
            configured += [(f"without {c.uses}", copy_features(uses_off={c.uses}))] if c.uses else []
            for what, features in configured:
                with self.subTest(copy=c.library, configured=what):
                    found, _ = self.bundled(features)
                    self.assertEqual(set(found), every - {f"{QT.name}:{i}" for i in c.ids})

    def test_the_qt_part_that_uses_a_system_library_depends_on_it(self):
        stands_in = [c for c in COPIES if c.stands_in and c.system]
        self.assertTrue(stands_in, "qtbase's file names no library of the chain for a bundled copy")
        _, cfg = self.bundled(copy_features())
        self.assertEqual(qtcomponents.system_libraries(cfg), {})
        _, cfg = self.bundled(copy_features(system_on={c.system for c in stands_in}))
        system = qtcomponents.system_libraries(cfg)
        self.assertEqual(system, {deps.load()[c.stands_in].locked().name: c.linked_by for c in stands_in})
        components = [{"id": QT.name, "upstream_version": "5.15.8"}]
        components += [{"id": f"debian:{s}", "linked_by": by} for s, by in system.items()]
        plugins = [c.linked_by for c in stands_in if c.plugin]
        parts = {p["id"]: p["depends"]
                 for p in qtcomponents.qt_parts(components, plugins, None, [], {"zlib": False})}
        for source, by in system.items():
            with self.subTest(source=source):
                part = f"qtbase:plugin:{by}" if by in plugins else f"qtbase:{by}"
                self.assertEqual([p for p, needs in parts.items() if f"debian:{source}" in needs], [part])


class BillOfMaterials(unittest.TestCase):
    """The component list of libfake, with one of the project's patches, through
    bill-of-materials."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        c = pedigree.debian_source_component(FAKE, libfake_locked("bookworm"))
        own = os.path.join(cls.tmp, "fake-tolower.patch")
        write(own, "Lower-case ASCII without the locale.\n\n--- a/x.c\n+++ b/x.c\n")
        c["patches"].append(pedigree.own_patch(own))
        listed = os.path.join(cls.tmp, "components.json")
        write(listed, notices.component_list([c], [], {"zlib": False}))
        write(os.path.join(cls.tmp, "exe"), "MZ")
        write(os.path.join(cls.tmp, "publisher.json"), "{}")
        cls.archive = os.path.join(cls.tmp, "Sonavi-Voreinstellungen-v1-sources.tar")
        write(cls.archive, "the sources")
        out = os.path.join(cls.tmp, "bom.json")
        subprocess.run([os.path.join(TOOLS, "bill-of-materials"), "--components", listed,
                        "--executable", os.path.join(cls.tmp, "exe"), "--version", "v1",
                        "--time", "0", "--publisher", os.path.join(cls.tmp, "publisher.json"),
                        "--source-distribution", cls.archive, "--output", out],
                       check=True, stdout=subprocess.DEVNULL)
        with open(out, encoding="utf-8") as f:
            cls.bom = json.load(f)
        cls.fake = next(c for c in cls.bom["components"] if c["bom-ref"] == "debian:libfake")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_debian_names_the_component(self):
        self.assertEqual(self.fake["purl"], PURL)
        self.assertEqual(self.fake["supplier"]["name"], "Debian")
        self.assertEqual(self.fake["licenses"], [{"license": {"id": "BSD-3-Clause",
                                                              "acknowledgement": "concluded"}}])

    def test_pedigree_patches_in_order_with_what_they_resolve(self):
        patches = self.fake["pedigree"]["patches"]
        self.assertEqual([(p["type"], p["diff"].get("url")) for p in patches], [
            ("backport", f"{PATCHES}/fix-overflow.patch"),
            ("backport", f"{PATCHES}/CVE-2099-0002.patch"),
            ("unofficial", f"{PATCHES}/harden-parser.patch"),
            ("unofficial", f"{PATCHES}/reader-crash.patch"),
            ("unofficial", None)])
        self.assertEqual(patches[2]["resolves"], [{
            "type": "security", "id": "CVE-2099-0003",
            "source": {"name": "NVD", "url": "https://nvd.nist.gov/vuln/detail/CVE-2099-0003"}}])
        resolved = [r["id"] for p in patches for r in p.get("resolves", [])]
        self.assertEqual(sorted(resolved), [f"CVE-2099-000{n}" for n in range(1, 5)])

    def test_the_projects_patch_with_its_text_and_name(self):
        own = self.fake["pedigree"]["patches"][-1]
        self.assertNotIn("resolves", own)
        self.assertTrue(own["diff"]["text"]["content"].startswith("Lower-case ASCII without the locale."))
        self.assertIn("windows/patches/fake-tolower.patch", self.fake["pedigree"]["notes"])

    def test_the_sources_archive_by_name_and_sha256(self):
        refs = self.bom["metadata"]["component"]["externalReferences"]
        with open(self.archive, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        self.assertEqual([(r["type"], r["url"], r["hashes"]) for r in refs], [
            ("source-distribution", "Sonavi-Voreinstellungen-v1-sources.tar",
             [{"alg": "SHA-256", "content": digest}])])


class Notices(unittest.TestCase):
    def test_relinking_points_at_the_sources_archive(self):
        qt = {"id": "qtbase", "origin": "Qt's qtbase 5.15.8"}
        fake = {"id": "debian:libfake", "built": True, "origin": "FakeLib from Debian's source package"}
        text = " ".join(notices.relink_section([qt, fake], {"lgpl": [1, 2]}, {"qtbase"}).split())
        self.assertIn("Sonavi-Voreinstellungen-<version>-sources.tar", text)
        self.assertIn("Qt's qtbase 5.15.8; FakeLib from Debian's source package", text)
        self.assertNotIn("fetches", text)



class DependencyNoticeFacts(unittest.TestCase):
    """What a dependency's file (windows/deps/) says of its notice reaches the
    notice: for each Debian source the chain builds, a fake source of that
    name whose copyright file gives every path its file skips, or leaves out
    of its only-list, an owner of its own, with the files it names as
    supplements and further texts. (A free-form copyright file, such as
    libwebp's, has no paths: there only its license, texts and owners are
    checked.)"""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.releases = {}

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def fake_source(self, d, source):
        src = os.path.join(self.tmp, source)
        shutil.copytree(FAKE, src)
        log = os.path.join(src, "debian", "changelog")
        with open(log, encoding="utf-8") as f:
            write(log, f.read().replace("libfake", source))
        paragraphs = ["Files: *\nCopyright: 2099 Kept Authors\nLicense: BSD-3-clause"]
        skipped = [f"{prefix}*" for prefix in d.get("notice_skip")]
        if d.get("notice_only"):
            paragraphs.append("Files: zz-outside.c\nCopyright: 2099 Outside Authors\nLicense: BSD-3-clause")
        paragraphs += [f"Files: {pattern}\nCopyright: 2099 Skipped Authors\nLicense: BSD-3-clause"
                       for pattern in skipped]
        for only in d.get("notice_only"):
            paragraphs.append(f"Files: {only}*\nCopyright: 2099 Only Authors\nLicense: BSD-3-clause")
        if d.get("notice_license"):
            # A free-form copyright file: its license as the dependency's file gives it.
            write(os.path.join(src, "debian", "copyright"),
                  "Copyright (C) 2099 Kept Authors\n\nThe Debian packaging is under the GPL.\n")
        else:
            write(os.path.join(src, "debian", "copyright"),
                  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                  "Upstream-Name: Fake\n\n" + "\n\n".join(paragraphs) +
                  "\n\nLicense: BSD-3-clause\n Three conditions.\n")
        for rel in d.get("notice_supplements"):
            write(os.path.join(src, rel), "/*\n * Copyright (c) 2099 Supplement Authors\n */\nint x;\n")
        for rel in d.get("notice_texts"):
            write(os.path.join(src, rel), f"The text of {rel}.\n")
        return src

    def test_each_dependency_file_shapes_its_notice(self):
        checked = 0
        for d in deps.load().values():
            entry = d.locked()
            if entry.kind != "debian" or d not in deps.libraries():
                continue
            with self.subTest(dependency=d.name):
                c = pedigree.debian_source_component(self.fake_source(d, entry.name), self.releases)
                texts = "\n".join(body for _, body in c["texts"])
                owners = " | ".join(c["copyright"])
                self.assertIn("2099 Kept Authors", owners)
                self.assertNotIn("2099 Skipped Authors", owners)
                self.assertNotIn("2099 Outside Authors", owners)
                if d.get("notice_only"):
                    self.assertIn("2099 Only Authors", owners)
                if d.get("notice_supplements"):
                    self.assertIn("2099 Supplement Authors", owners)
                for rel in d.get("notice_texts"):
                    self.assertIn(f"The text of {rel}.", texts)
                for name in d.get("notice_licenses") + d.get("notice_license"):
                    self.assertIn(name, c["license"])
                checked += 1
        self.assertGreater(checked, 0, "no Debian source among the dependencies")

    def test_what_a_library_links(self):
        # needs=(zlib) gives a component zlib as what it depends on.
        def component(i):
            return {"id": i, "name": i, "version": "1", "license": "MIT"}
        zlib = f"debian:{pedigree.zlib_package()[1]}"
        components = [component(f"debian:{d.locked().name}") for d in deps.libraries()]
        components.append(component(zlib))
        listed = json.loads(notices.component_list(components, [], {"zlib": False}))
        depends = {c["id"]: c.get("depends", []) for c in listed["components"]}
        for d in deps.libraries():
            with self.subTest(dependency=d.name):
                self.assertEqual(zlib in depends[f"debian:{d.locked().name}"], "zlib" in d.get("needs"))


class ToolchainList(unittest.TestCase):
    """The toolchain's packages stand once, in packages-toolchain.txt: the
    build root takes every name there, the notices those marked linked, the
    one marked zlib, and the part of their sources that is linked."""

    def test_what_the_notices_read_of_a_list(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "packages-toolchain.txt")
            write(path, "# a comment, linked\ncc-runtime linked\nassembler\n\n"
                        "libc-dev linked source=libc notice-only=crt/,threads/ notice-skip=crt/profile/\n"
                        "libz-dev zlib source=libz notice-skip=contrib/\ncc-runtime-c++ linked\n")
            self.assertEqual(toolchain_names(path),
                             ["cc-runtime", "assembler", "libc-dev", "libz-dev", "cc-runtime-c++"])
            old = pedigree.TOOLCHAIN
            try:
                pedigree.TOOLCHAIN = pedigree.read_toolchain(path)
                for call, expected in [
                    (pedigree.toolchain_packages, ["cc-runtime", "libc-dev", "cc-runtime-c++"]),
                    (pedigree.zlib_package, ("libz-dev", "libz")),
                    (lambda: pedigree.toolchain_files("libc"), (("crt/", "threads/"), ("crt/profile/",))),
                    (lambda: pedigree.toolchain_files("libz"), ((), ("contrib/",))),
                    (lambda: pedigree.toolchain_files("cc-runtime"), None),
                ]:
                    with self.subTest(expected=expected):
                        self.assertEqual(call(), expected)
            finally:
                pedigree.TOOLCHAIN = old

    def test_the_notices_packages_are_the_build_roots(self):
        names = toolchain_names()
        linked = pedigree.toolchain_packages() + [pedigree.zlib_package()[0]]
        self.assertTrue(pedigree.toolchain_packages())
        self.assertLessEqual(set(linked), set(names))

if __name__ == "__main__":
    unittest.main(verbosity=1)
