#!/usr/bin/env python3
"""Checks what a release engineer reads from the built programs' files.

For Cwvpack.exe, Cwvpack.com, Pixseek.exe and Pixcheck.exe in a distribution folder:
  headers    subsystem version 6.1, terminal-server aware, ASLR and NX on,
             Pixseek and Pixcheck large-address-aware, the PE timestamp
             (when --epoch is given, that time)
  imports    only the system's DLLs, none of the compiler's or libraries'
  manifest   supportedOS for Windows 7, 8, 8.1 and 10/11, asInvoker; for the
             windowed programs DPI awareness "PerMonitorV2, PerMonitor"
             with dpiAware "true/pm"; the assembly's version that of the
             version resource and its name the maker's
  resources  every one filed as Japanese (0x0411)
  version    CompanyName, FileDescription, FileVersion, ProductVersion,
             LegalCopyright, InternalName, OriginalFilename; the fixed
             version and the product's strings the same in all four and
             equal to the version the build sets
and that the README and the help name that version. Each --player (a
player deciphered from a stub, NAME=FILE) is checked the same way as a
console program: headers, imports, manifest, resources, version.

Prints one line per check ("ok: ..." or "FAILED: ...") and last
"pe-check: N passed, M failed"; exits 1 on any failure.

With --license F (the project's LICENSE) its copyright line must be the
version resources' LegalCopyright, which names the MIT License after it.

usage: check-pe.py <dist folder> <version> [--epoch N] [--readme F] [--help-page F] [--player NAME=FILE]...
                   [--license F]
"""
import argparse
import os
import re
import struct
import sys

try:
    import pefile
except ImportError:
    # Debian's python3-pefile, also for another Python on the PATH.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pefile

# name: (large-address-aware, subsystem: 2 Windows GUI, 3 console)
PROGRAMS = {"Cwvpack.exe": (False, 2), "Cwvpack.com": (False, 3), "Pixseek.exe": (True, 2), "Pixcheck.exe": (True, 2)}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
VERSION_KEYS = ["CompanyName", "FileDescription", "FileVersion", "ProductVersion", "LegalCopyright",
                "InternalName", "OriginalFilename", "ProductName"]
SAME_IN_ALL = ["CompanyName", "FileVersion", "ProductVersion", "LegalCopyright", "ProductName"]
RT_VERSION, RT_MANIFEST = 16, 24
# DLLs of the compiler and the libraries: none may be imported.
NOT_SYSTEM = re.compile(r"^(lib|zlib|opencv|png|jpeg)", re.I)


def manifest_identity(manifest):
    """(name, version) of the assembly a manifest describes (its first
    assemblyIdentity, outside any dependency)."""
    head = manifest.split("<dependency", 1)[0]
    m = re.search(r"<assemblyIdentity\b[^>]*>", head)
    if not m:
        return None, None
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(0)))
    return attrs.get("name"), attrs.get("version")


def dpi_awareness_problems(manifest):
    """Per-monitor v2, per-monitor (v1) where v2 is unknown (Windows 10 1607,
    8.1), and the system-aware fallback of Windows 7 and 8."""
    def setting(name):
        m = re.search(r"<%s\b[^>]*>([^<]*)</%s>" % (name, name), manifest)
        return m.group(1).strip() if m else None
    p = []
    forms = [f.strip() for f in (setting("dpiAwareness") or "").split(",")]
    if forms != ["PerMonitorV2", "PerMonitor"]:
        p.append("dpiAwareness %r, not 'PerMonitorV2, PerMonitor'" % setting("dpiAwareness"))
    if setting("dpiAware") != "true/pm":
        p.append("dpiAware %r, not 'true/pm'" % setting("dpiAware"))
    return p


class Pe:
    """The parts of a PE image that the checks read, through pefile."""

    def __init__(self, path):
        try:
            self.image = pefile.PE(path, fast_load=True)
        except pefile.PEFormatError as e:
            raise ValueError(str(e))
        img = self.image
        if img.OPTIONAL_HEADER.Magic != 0x10B:
            raise ValueError("not a 32-bit image")
        img.parse_data_directories(directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        self.machine = img.FILE_HEADER.Machine
        self.timestamp = img.FILE_HEADER.TimeDateStamp
        self.characteristics = img.FILE_HEADER.Characteristics
        self.subsystem_version = (img.OPTIONAL_HEADER.MajorSubsystemVersion,
                                  img.OPTIONAL_HEADER.MinorSubsystemVersion)
        self.subsystem = img.OPTIONAL_HEADER.Subsystem
        self.dll_characteristics = img.OPTIONAL_HEADER.DllCharacteristics

    def imports(self):
        return [e.dll.decode("latin-1") for e in getattr(self.image, "DIRECTORY_ENTRY_IMPORT", [])]

    def resources(self, names=False):
        """(type, name, language, bytes) of every resource; with names, a
        resource named by a string has that string for its name."""
        def name_of(entry):
            if names and entry.name is not None:
                return str(entry.name)
            return entry.id if entry.name is None else entry.struct.Name
        out = []
        root = getattr(self.image, "DIRECTORY_ENTRY_RESOURCE", None)
        for t in root.entries if root else []:
            for n in t.directory.entries:
                for lang in n.directory.entries:
                    data = lang.data.struct
                    out.append((name_of(t), name_of(n), lang.id,
                                self.image.get_data(data.OffsetToData, data.Size)))
        return out

    def version(self):
        """The fixed file and product versions, the string tables' names and
        the strings of the version resource."""
        img = self.image
        if not hasattr(img, "VS_FIXEDFILEINFO"):
            img.parse_version_information(next(
                e.directory.entries[0].directory.entries[0].data.struct
                for e in img.DIRECTORY_ENTRY_RESOURCE.entries if e.id == RT_VERSION))
        f = img.VS_FIXEDFILEINFO[0]

        def quad(ms, ls):
            return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        fixed = (quad(f.FileVersionMS, f.FileVersionLS), quad(f.ProductVersionMS, f.ProductVersionLS))
        tables, strings = [], {}
        for info in img.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    tables.append(table.LangID.decode("ascii"))
                    for key, value in table.entries.items():
                        strings[key.decode("utf-8")] = value.decode("utf-8").rstrip("\0")
        return fixed, tables, strings


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dist")
    ap.add_argument("version")
    ap.add_argument("--epoch", type=int)
    ap.add_argument("--readme")
    ap.add_argument("--help-page")
    ap.add_argument("--player", action="append", default=[])
    ap.add_argument("--license")
    args = ap.parse_args()
    results = []

    def check(name, problems):
        results.append(not problems)
        print(("ok: " if not problems else "FAILED: ") + name + ("" if not problems else ": " + "; ".join(problems)))

    quad = tuple(int(x) for x in (args.version.split(".") + ["0"] * 4)[:4])
    seen = {}
    # (name, file, large-address-aware, subsystem, its original file name)
    targets = [(exe, os.path.join(args.dist, exe), large, subsystem, exe)
               for exe, (large, subsystem) in PROGRAMS.items()]
    for entry in args.player:
        name, _, path = entry.partition("=")
        targets.append((name, path, False, 3, "SamplePlayer.exe"))
    for exe, path, large, subsystem, original in targets:
        try:
            pe = Pe(path)
            res = pe.resources()
        except (OSError, ValueError, struct.error, pefile.PEFormatError) as e:
            check(exe, [str(e)])
            continue
        p = []
        if pe.subsystem != subsystem:
            p.append("subsystem %d, not %d" % (pe.subsystem, subsystem))
        if pe.subsystem_version != (6, 1):
            p.append("subsystem version %d.%d" % pe.subsystem_version)
        for bit, what in ((0x8000, "terminal-server aware"), (0x40, "ASLR"), (0x100, "NX")):
            if not pe.dll_characteristics & bit:
                p.append("not " + what)
        if bool(pe.characteristics & 0x20) != large:
            p.append("large-address-aware is %s" % bool(pe.characteristics & 0x20))
        if args.epoch is not None and pe.timestamp != args.epoch:
            p.append("timestamp %d, not %d" % (pe.timestamp, args.epoch))
        check(exe + " headers", p)

        bad = [n for n in pe.imports() if NOT_SYSTEM.match(n)]
        check(exe + " imports only system DLLs", ["imports " + ", ".join(bad)] if bad else [])

        p = []
        manifests = [r for r in res if r[0] == RT_MANIFEST]
        if len(manifests) != 1:
            p.append("%d manifests" % len(manifests))
        else:
            text = manifests[0][3].decode("utf-8")
            for guid, system in SUPPORTED_OS.items():
                if guid not in text.lower():
                    p.append("no supportedOS for " + system)
            if 'level="asInvoker"' not in text:
                p.append("not asInvoker")
            if subsystem == 2:  # the windowed programs; the console starter has no window
                p += dpi_awareness_problems(text)
            manifest_name, manifest_version = manifest_identity(text)
        check(exe + " manifest", p)

        langs = sorted({r[2] for r in res})
        check(exe + " resources filed as Japanese", [] if langs == [0x411] else ["languages " + ", ".join("%#06x" % l for l in langs)])

        p = []
        versions = [r for r in res if r[0] == RT_VERSION]
        if len(versions) != 1:
            check(exe + " version resource", ["%d version resources" % len(versions)])
            continue
        fixed, tables, strings = pe.version()
        if tables != ["041104B0"]:
            p.append("string tables " + ", ".join(tables))
        for key in VERSION_KEYS:
            if not strings.get(key):
                p.append("no " + key)
        if fixed != (quad, quad):
            p.append("fixed versions %s" % (fixed,))
        if strings.get("FileVersion") != args.version:
            p.append("FileVersion %r" % strings.get("FileVersion"))
        if strings.get("OriginalFilename") != original or strings.get("InternalName") != original[:-4]:
            p.append("names %r, %r" % (strings.get("OriginalFilename"), strings.get("InternalName")))
        check(exe + " version resource", p)
        if len(manifests) == 1:
            p = []
            if manifest_version != ".".join(map(str, fixed[0])):
                p.append("the manifest's version %r, the version resource's %s" %
                         (manifest_version, ".".join(map(str, fixed[0]))))
            if not (manifest_name or "").startswith(strings.get("CompanyName", "") + "."):
                p.append("the manifest names %r, not the maker %r" % (manifest_name, strings.get("CompanyName")))
            check(exe + " manifest's version and maker are the version resource's", p)
        seen[exe] = strings

    if len(seen) == len(targets):
        p = []
        for key in SAME_IN_ALL:
            values = {s.get(key) for s in seen.values()}
            if len(values) != 1:
                p.append("%s differs: %s" % (key, sorted(map(str, values))))
        check("version strings the same in all %d" % len(targets), p)

    if args.license and seen:
        # The project's licence: its copyright line is the version resources',
        # which name the licence after it.
        text = open(args.license, encoding="utf-8-sig").read()
        line = next((l.strip() for l in text.splitlines() if l.startswith("Copyright")), "")
        legal = next(iter(seen.values())).get("LegalCopyright", "")
        p = []
        if not text.startswith("MIT License"):
            p.append("%s is not the MIT License" % args.license)
        if legal != line + ". MIT License":
            p.append("LegalCopyright %r, not %r" % (legal, line + ". MIT License"))
        check("the licence's copyright line is the version resources', which name the MIT License", p)

    for what, path in (("README", args.readme), ("help", args.help_page)):
        if path:
            text = open(path, encoding="utf-8", errors="replace").read()
            check(what + " names version " + args.version,
                  [] if re.search(r"(?<![\d.])" + re.escape(args.version) + r"(?![\d.])", text) else ["not in " + path])

    passed = sum(results)
    print("pe-check: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
