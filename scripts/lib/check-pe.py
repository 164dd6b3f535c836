#!/usr/bin/env python3
"""Checks what a release engineer reads from the built programs' files.

For Cwvpack.exe, Cwvpack.com, Pixseek.exe and Pixcheck.exe in a distribution folder:
  headers    subsystem version 6.1, terminal-server aware, ASLR and NX on,
             Pixseek and Pixcheck large-address-aware, the PE timestamp
             (when --epoch is given, that time)
  imports    only the system's DLLs, none of the compiler's or libraries'
  manifest   supportedOS for Windows 7, 8, 8.1 and 10/11, asInvoker; for the
             windowed programs DPI awareness "PerMonitorV2, PerMonitor"
             with dpiAware "true/pm"
  resources  every one filed as Japanese (0x0411)
  version    CompanyName, FileDescription, FileVersion, ProductVersion,
             LegalCopyright, InternalName, OriginalFilename; the fixed
             version and the product's strings the same in all four and
             equal to the version the build sets
and that the README and the help name that version.

Prints one line per check ("ok: ..." or "FAILED: ...") and last
"pe-check: N passed, M failed"; exits 1 on any failure.

usage: check-pe.py <dist folder> <version> [--epoch N] [--readme F] [--help-page F]
"""
import argparse
import os
import re
import struct
import sys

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
    def __init__(self, path):
        self.data = open(path, "rb").read()
        d = self.data
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        (self.machine, nsections, self.timestamp, _, _, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", d, pe + 4)
        opt = pe + 24
        if struct.unpack_from("<H", d, opt)[0] != 0x10B:
            raise ValueError("not a 32-bit image")
        self.subsystem_version = struct.unpack_from("<HH", d, opt + 48)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", d, opt + 68)
        ndirs = struct.unpack_from("<I", d, opt + 92)[0]
        self.dirs = [struct.unpack_from("<II", d, opt + 96 + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsections):
            s = opt + opt_size + 40 * i
            vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", d, s + 8)
            self.sections.append((va, max(vsize, raw_size), raw_ptr))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address %#x outside the sections" % rva)

    def cstring(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("latin-1")

    def imports(self):
        rva, _ = self.dirs[1]
        names = []
        o = self.offset(rva)
        while True:
            desc = struct.unpack_from("<IIIII", self.data, o)
            if not any(desc):
                return names
            names.append(self.cstring(desc[3]))
            o += 20

    def resources(self):
        """(type, name, language, bytes) of every resource."""
        root_rva, _ = self.dirs[2]
        base = self.offset(root_rva)
        d = self.data
        out = []

        def entries(off):
            named, ids = struct.unpack_from("<HH", d, base + off + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", d, base + off + 16 + 8 * i)
                yield name, target

        for t, t_off in entries(0):
            for n, n_off in entries(t_off & 0x7FFFFFFF):
                for lang, leaf in entries(n_off & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", d, base + leaf)
                    o = self.offset(rva)
                    out.append((t, n, lang, d[o:o + size]))
        return out


def parse_version(block):
    """The fixed file version and the strings of a VS_VERSIONINFO."""
    strings = {}

    def node(o):
        length, value_length, kind = struct.unpack_from("<HHH", block, o)
        end = o + length
        k = o + 6
        key_end = k
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[k:key_end].decode("utf-16-le")
        v = (key_end + 2 + 3) & ~3
        value = block[v:v + value_length * (2 if kind == 1 else 1)]
        c = (v + len(value) + 3) & ~3
        children = []
        while c < end:
            child = node(c)
            children.append(child)
            c = (c + child[3] + 3) & ~3
        return key, value, children, length

    key, value, children, _ = node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("not a version resource")
    sig, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", value, 0)
    fixed = ((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
    tables = []
    for ckey, _, cchildren, _ in children:
        if ckey == "StringFileInfo":
            for tkey, _, tchildren, _ in cchildren:
                tables.append(tkey)
                for skey, svalue, _, _ in tchildren:
                    strings[skey] = svalue.decode("utf-16-le").rstrip("\0")
    return fixed, tables, strings


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dist")
    ap.add_argument("version")
    ap.add_argument("--epoch", type=int)
    ap.add_argument("--readme")
    ap.add_argument("--help-page")
    args = ap.parse_args()
    results = []

    def check(name, problems):
        results.append(not problems)
        print(("ok: " if not problems else "FAILED: ") + name + ("" if not problems else ": " + "; ".join(problems)))

    quad = tuple(int(x) for x in (args.version.split(".") + ["0"] * 4)[:4])
    seen = {}
    for exe, (large, subsystem) in PROGRAMS.items():
        path = os.path.join(args.dist, exe)
        try:
            pe = Pe(path)
            res = pe.resources()
        except (OSError, ValueError, struct.error) as e:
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
        check(exe + " manifest", p)

        langs = sorted({r[2] for r in res})
        check(exe + " resources filed as Japanese", [] if langs == [0x411] else ["languages " + ", ".join("%#06x" % l for l in langs)])

        p = []
        versions = [r for r in res if r[0] == RT_VERSION]
        if len(versions) != 1:
            check(exe + " version resource", ["%d version resources" % len(versions)])
            continue
        fixed, tables, strings = parse_version(versions[0][3])
        if tables != ["041104B0"]:
            p.append("string tables " + ", ".join(tables))
        for key in VERSION_KEYS:
            if not strings.get(key):
                p.append("no " + key)
        if fixed != (quad, quad):
            p.append("fixed versions %s" % (fixed,))
        if strings.get("FileVersion") != args.version:
            p.append("FileVersion %r" % strings.get("FileVersion"))
        if strings.get("OriginalFilename") != exe or strings.get("InternalName") != exe[:-4]:
            p.append("names %r, %r" % (strings.get("OriginalFilename"), strings.get("InternalName")))
        check(exe + " version resource", p)
        seen[exe] = strings

    if len(seen) == len(PROGRAMS):
        p = []
        for key in SAME_IN_ALL:
            values = {s.get(key) for s in seen.values()}
            if len(values) != 1:
                p.append("%s differs: %s" % (key, sorted(map(str, values))))
        check("version strings the same in all %d" % len(PROGRAMS), p)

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
