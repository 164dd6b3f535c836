#!/usr/bin/env python3
"""The third-party notices of what the shipped programs link.

Every shipped program (and the sample player inside the two stubs) is linked
with a link map (-Wl,-Map; CMakeLists.txt). The map names each object file
the linker pulled in: archive members and plain objects. This script follows
each one to where its notices are:

  OpenCV, libpng, libjpeg-turbo   built by scripts/setup.sh: the member is an
      object of the library's build tree in the cache folder; build.ninja
      names its source and ninja's log (.ninja_deps) the headers it read.
      The comments of those files give the notices; the library's own
      licence files come with them.
  mingw-w64 (the C runtime's start-up and extensions, winpthreads, the
      import libraries)   the member's debugging information names its
      source in the runtime's source package (fetched into the cache by
      scripts/setup.sh); the stanza of the Debian copyright file that covers
      that path gives its copyright and licence, and the file's comments its
      own notice.
  zlib   the stanza of its Debian copyright file.
  GCC (libstdc++, libgcc)   GPL-3.0-or-later with the GCC Runtime Library
      Exception, from its Debian copyright file, and the notices of the
      compiler's headers that any linked object read.

The project's own objects carry the project's licence (LICENSE); the
headers they read from the runtimes count like the libraries' headers.

  notices.py linked <cache> NAME=MAP...         each part, the programs that
                                                link it and the files
  notices.py write <cache> <out> <title> NAME=MAP...
                                                THIRD-PARTY-NOTICES.txt for
                                                the programs (UTF-8 with a
                                                byte-order mark, CR LF)
  notices.py check <cache> <notices> NAME=MAP...
                                                fails (exit 1) when a holder,
                                                a licence text or a required
                                                statement of a linked part is
                                                missing, or when the notices
                                                name a file or a licence text
                                                that no program links
  notices.py selftest <cache> <notices> NAME=MAP...
                                                shows that check fails on each
                                                kind of loss (DOCTORINGS)
  notices.py embedded <exe> <out>               the notices a program carries
  notices.py pack <notices> <out>               the notices as a resource:
                                                the text's size (4 bytes,
                                                little-endian), then the text
                                                compressed by zlib

NAME is the program as the notices name it (Pixseek.exe), MAP its link map;
the map lies in <build tree>/linkmaps/.
"""
import collections
import fnmatch
import os
import re
import struct
import subprocess
import sys
import textwrap
import zlib

# part -> (build folder in the cache, source package, the static libraries that are linked)
BUILT = {
    "opencv": ("build-opencv", "opencv", re.compile(r"^libopencv_(core|imgproc|imgcodecs)\d*\.a$")),
    "libpng": ("build-png", "libpng1.6", re.compile(r"^libpng16\.a$")),
    "libjpeg-turbo": ("build-jpeg", "libjpeg-turbo", re.compile(r"^libjpeg\.a$")),
}
# The licence files of the libraries built here, as their sources carry them.
LICENCE_FILES = {"opencv": ["LICENSE", "COPYRIGHT"], "libpng": ["LICENSE"],
                 "libjpeg-turbo": ["LICENSE.md", "README.ijg"]}
SYSROOT = "/usr/i686-w64-mingw32"
GCC_ROOT = "/usr/lib/gcc/i686-w64-mingw32"
DEBIAN_COPYRIGHT = {"mingw-w64": "/usr/share/doc/mingw-w64-i686-dev/copyright",
                    "zlib": "/usr/share/doc/libz-mingw-w64-dev/copyright",
                    "gcc": "/usr/share/doc/gcc-mingw-w64-base/copyright"}
PACKAGE = {"mingw-w64": "mingw-w64-i686-dev", "zlib": "libz-mingw-w64-dev", "gcc": "gcc-mingw-w64-i686-posix-runtime"}
COMMON_LICENSES = "/usr/share/common-licenses"
PARTS = ["opencv", "libpng", "libjpeg-turbo", "zlib", "mingw-w64", "gcc"]
# What the notices must say in so many words, beyond the texts found.
IJG_STATEMENT = "This software is based in part on the work of the Independent JPEG Group."
GCC_EXCEPTION_STATEMENT = (
    "The GCC Runtime Library Exception, version 3.1, applies: these libraries and the compiler's "
    "headers were combined with the programs by GCC in an eligible compilation process, so the "
    "programs may be conveyed under terms of their own choice. The licence and the exception are "
    "given here as the libraries carry them.")
# The sections of GCC's copyright file for what is linked: the compiler's
# own statement and licence, and the runtime library exception.
GCC_BLOCKS = [("GCC is Copyright", "The libbacktrace library is licensed"),
              ("GCC RUNTIME LIBRARY EXCEPTION", "libquadmath/*.[hc]:")]
RULE = "=" * 72

YEAR = r"(?:19|20)\d\d"
# "Copyright (C) 2000-2008, Intel", "(c) 2006 by", "Copyright 2011, 2012 The ..."
COPYRIGHT = re.compile(r"(?:\bcopyright\b\s*(?:\(c\)|©)?|\(c\)|©)\s*((?:%s(?:\s*-\s*%s)?\s*[,.]?\s*)+)(.*)" % (YEAR, YEAR),
                       re.I)
STATEMENT_FIRST = re.compile(r"\s*(?:copyright\b|\(c\)|©)", re.I)
LICENCE_WORDS = re.compile(r"redistribut|permission|licen[cs]e|warrant|freely|public domain", re.I)
DECORATION = re.compile(r"^[\s/*=#\-M\\|+]*$")


def comments(text):
    """The comments of a C or C++ file: runs of // lines and /* */ blocks,
    each as (cleaned lines, whether only comments came before it)."""
    out = []
    i, n = 0, len(text)
    code_seen = False
    run = []  # consecutive // lines

    def flush_run():
        nonlocal run
        if run:
            out.append((run, not code_seen))
            run = []

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            run.append(re.sub(r"^/+", "", text[i + 2:j]))
            i = j  # the newline handler decides whether the run goes on
            continue
        if text.startswith("/*", i):
            flush_run()
            j = text.find("*/", i + 2)
            j = n if j < 0 else j
            lines = [re.sub(r"^\s*(?://+|\*+(?!/))", "", l) for l in text[i + 2:j].split("\n")]
            out.append((lines, not code_seen))
            i = j + 2
            continue
        if c == "\n":
            # a blank line or code ends a run of // lines
            k = i + 1
            while k < n and text[k] in " \t":
                k += 1
            if not text.startswith("//", k):
                flush_run()
            i += 1
            continue
        if c in " \t\r\f":
            i += 1
            continue
        flush_run()
        code_seen = True
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        i += 1
    flush_run()
    return out


def normal(s):
    return re.sub(r"\s+", " ", s).strip().lower()


def notice_paragraphs(lines):
    """The paragraphs of a comment from the first to the last that states a
    copyright or speaks of a licence; what comes before and after (the
    file's name, what it does) is left out."""
    paragraphs, current = [], []
    for l in lines + [""]:
        if DECORATION.match(l):
            if current:
                paragraphs.append(current)
            current = []
        else:
            current.append(l.rstrip())
    marks = [i for i, p in enumerate(paragraphs)
             if COPYRIGHT.search("\n".join(p)) or LICENCE_WORDS.search("\n".join(p))]
    kept = []
    for p in paragraphs[marks[0]:marks[-1] + 1] if marks else []:
        kept += ([""] if kept else []) + p
    return kept


def holder_of(lines, k):
    """The holder named by the copyright statement on lines[k] and the index
    of the statement's last line (a holder may go on to the next lines)."""
    m = COPYRIGHT.search(lines[k])
    holder = m.group(2)
    j = k
    while True:
        holder = re.sub(r"^[\s*]*(?:by\s+)?", "", holder, flags=re.I)
        # the holder ends where its sentence does: "All rights reserved",
        # two spaces after a full stop, ", are derived from ..."
        holder = re.sub(r"(?:[,.]?\s*all rights reserved|\.\s{2,}|,\s*are\b).*$", "", holder,
                        flags=re.I).strip(" \t,.;:")
        if (holder and not re.search(r"(\bof the|\bby|\band|,)$", holder)) or j + 1 >= len(lines) \
                or not lines[j + 1].strip() or COPYRIGHT.search(lines[j + 1]):
            break
        j += 1
        holder = holder + " " + lines[j].strip()
    return holder, j


def statements(lines):
    """[(first line, last line, holder)] of the copyright statements."""
    out = []
    k = 0
    while k < len(lines):
        if COPYRIGHT.search(lines[k]):
            holder, last = holder_of(lines, k)
            out.append((k, last, holder))
            k = last + 1
        else:
            k += 1
    return out


def body_of(lines):
    """A notice's text less its copyright statements and decoration, in one
    case and spacing: what must be found in the notices file."""
    skip = {i for first, last, _ in statements(lines) for i in range(first, last + 1)}
    return normal(" ".join(l for i, l in enumerate(lines) if i not in skip and not DECORATION.match(l)))


class Notice:
    def __init__(self, path, lines):
        self.path = path
        self.lines = notice_paragraphs(lines)
        self.statements = statements(self.lines)
        self.holders = [h for _, _, h in self.statements if h]
        self.body = body_of(self.lines)

    def statement_lines(self):
        return [self.lines[a:b + 1] for a, b, _ in self.statements]


def dedent(lines):
    lines = list(lines)
    while lines and DECORATION.match(lines[0]):
        lines.pop(0)
    while lines and DECORATION.match(lines[-1]):
        lines.pop()
    indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
    return [l[indent:].rstrip() if l.strip() else "" for l in lines]


def scan(paths, name_of):
    """The notices in the comments of the files: a comment that states a
    copyright (a holder with a year) and that is the file's header or
    speaks of a licence."""
    found = []
    for path in paths:
        text = open(path, encoding="utf-8", errors="replace").read()
        for lines, header in comments(text):
            joined = "\n".join(lines)
            if not any(COPYRIGHT.search(l) for l in lines):
                continue
            # Inside the code, a comment with no word of a licence is a
            # notice when a line of it begins with the statement ("(C) 2006
            # by ..." over a contributed function), not when a sentence
            # quotes one (a book's copyright in an explanation).
            if not header and not LICENCE_WORDS.search(joined) and \
                    not any(STATEMENT_FIRST.match(l) for l in lines):
                continue
            found.append(Notice(name_of(path), lines))
    return found


# --- What the linker pulled in --------------------------------------------

def read_map(path):
    """[(archive, member)] and [object file] that a link map names, the
    paths as the linker wrote them (relative ones from the build tree)."""
    members, objects = [], []
    in_members = False
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and re.match(r"^(Discarded input sections|Allocating common symbols|Memory Configuration)", line):
            in_members = False
        if in_members:
            m = re.match(r"^(\S.*?\.a)\(([^()]+)\)", line)
            if m:
                members.append((m.group(1), m.group(2)))
            continue
        m = re.match(r"^LOAD (\S+\.(?:o|obj))$", line)
        if m:
            objects.append(m.group(1))
    if not members:
        raise SystemExit("%s: no archive members; is it a link map?" % path)
    return members, objects


def parse_programs(args):
    out = []
    for a in args:
        name, sep, path = a.partition("=")
        if not sep:
            raise SystemExit("expected NAME=MAP, not %r" % a)
        out.append((name, path))
    return out


class Ninja:
    """A build tree's objects: each static library's objects, each object's
    source, and (on demand) the headers each object read."""

    def __init__(self, build):
        self.build = os.path.realpath(build)
        text = open(os.path.join(build, "build.ninja"), encoding="utf-8").read()
        self.source_of = dict(re.findall(r"^build (\S+\.obj): \S+_COMPILER\S* (\S+)", text, re.M))
        self.library = {}
        for lib, objs in re.findall(r"^build (\S+\.a): \S*STATIC_LIBRARY_LINKER\S* ([^|\n]*)", text, re.M):
            self.library[os.path.basename(lib)] = objs.split()
        self._deps = {}

    def members(self, archive, member):
        objs = [o for o in self.library.get(os.path.basename(archive), []) if os.path.basename(o) == member]
        if not objs:
            raise SystemExit("%s(%s): no such object in %s" % (archive, member, self.build))
        return objs

    def deps(self, objects):
        want = [o for o in objects if o not in self._deps]
        if want:
            out = subprocess.run(["ninja", "-C", self.build, "-t", "deps"] + want, capture_output=True,
                                 text=True, check=True).stdout
            current = None
            for line in out.splitlines():
                m = re.match(r"^(\S+\.obj): #deps", line)
                if m:
                    current = self._deps.setdefault(m.group(1), [])
                elif line.startswith("    ") and current is not None:
                    f = line.strip()
                    current.append(os.path.realpath(f if os.path.isabs(f) else os.path.join(self.build, f)))
            for o in want:
                self._deps.setdefault(o, [])
        return {o: self._deps[o] for o in objects}

    def source(self, obj):
        s = self.source_of[obj]
        return os.path.realpath(s if os.path.isabs(s) else os.path.join(self.build, s))


def source_folder(cache, package):
    root = os.path.join(cache, "src", package)
    dirs = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))) if os.path.isdir(root) else []
    if not dirs:
        raise SystemExit("no source of %s in %s (scripts/setup.sh fetches it)" % (package, root))
    return os.path.realpath(os.path.join(root, dirs[0]))


def compile_units(path):
    """member (or the object itself) -> the source its debugging information
    names, for an archive or an object file of the runtime."""
    out = subprocess.run(["i686-w64-mingw32-objdump", "--dwarf=info", "--dwarf-depth=1", path],
                         capture_output=True, text=True).stdout
    names, current = {}, os.path.basename(path)
    for line in out.splitlines():
        m = re.match(r"^(\S+):\s+file format", line)
        if m:
            current = m.group(1)
            continue
        m = re.search(r"DW_AT_name\s*:.*?:\s*(\S+)$", line) or re.search(r"DW_AT_name\s*:\s*(\S+)$", line)
        if m and current not in names:
            names[current] = os.path.normpath(m.group(1))
    return names


def header_part(path):
    if path.startswith(GCC_ROOT + "/"):
        return "gcc"
    if path.startswith(SYSROOT + "/include/") or path.startswith("/usr/share/mingw-w64/"):
        return "zlib" if os.path.basename(path) in ("zlib.h", "zconf.h") else "mingw-w64"
    return None


class Linked:
    """What the programs link, by part: each unit (an object of a library
    built here, a runtime source path, a header) with the programs that link
    it."""

    def __init__(self, cache, programs):
        self.cache = os.path.realpath(cache)
        self.programs = [name for name, _ in programs]
        self.units = {p: collections.defaultdict(set) for p in PARTS}
        self.headers = {p: collections.defaultdict(set) for p in PARTS}
        self.problems = []
        self.hits, self.found = {}, {}
        trees = {p: Ninja(os.path.join(cache, BUILT[p][0])) for p in BUILT}
        self.trees = trees
        self.src = {p: source_folder(cache, BUILT[p][1]) for p in BUILT}
        self.src["mingw-w64"] = source_folder(cache, "mingw-w64")
        # Headers that the project's objects read from where the libraries
        # were installed: each library's install manifest names its own.
        self.installed = {}
        for p in BUILT:
            manifest = os.path.join(cache, BUILT[p][0], "install_manifest.txt")
            if os.path.exists(manifest):
                for f in open(manifest, encoding="utf-8").read().split():
                    self.installed[os.path.realpath(f)] = p
        units_cache = {}
        for name, map_path in programs:
            build = os.path.dirname(os.path.dirname(os.path.realpath(map_path)))
            own = trees.setdefault(build, Ninja(build))
            members, objects = read_map(map_path)
            own_objects = collections.defaultdict(list)  # tree -> objects whose headers count
            for archive, member in members:
                path = os.path.normpath(archive if os.path.isabs(archive) else os.path.join(build, archive))
                base = os.path.basename(path)
                part = next((p for p in BUILT if path.startswith(self.cache + "/") and BUILT[p][2].match(base)), None)
                if part:
                    for obj in trees[part].members(path, member):
                        self.units[part][obj].add(name)
                        own_objects[part].append(obj)
                elif path.startswith(build + "/"):
                    for obj in own.members(path, member):
                        own_objects[build].append(obj)
                elif path == SYSROOT + "/lib/libz.a":
                    self.units["zlib"][os.path.splitext(member)[0] + ".c"].add(name)
                elif path.startswith(SYSROOT + "/lib/"):
                    if path not in units_cache:
                        units_cache[path] = compile_units(path)
                    self.units["mingw-w64"][self.runtime_source(path, member, units_cache[path])].add(name)
                elif path.startswith(GCC_ROOT + "/"):
                    self.units["gcc"][("libstdc++-v3/" if base.startswith(("libstdc++", "libsupc++")) else "libgcc/")
                                      + base + "(" + member + ")"].add(name)
                else:
                    self.problems.append("%s: %s(%s) is of no part known here" % (name, archive, member))
            for obj in objects:
                path = os.path.normpath(obj if os.path.isabs(obj) else os.path.join(build, obj))
                if path.startswith(build + "/"):
                    if obj in own.source_of:
                        own_objects[build].append(obj)
                elif path.startswith(SYSROOT + "/lib/"):
                    cu = compile_units(path).get(os.path.basename(path))
                    self.units["mingw-w64"][cu or "mingw-w64-crt/crt/" + os.path.basename(path)].add(name)
                elif path.startswith(GCC_ROOT + "/"):
                    self.units["gcc"]["libgcc/" + os.path.basename(path)].add(name)
                else:
                    self.problems.append("%s: %s is of no part known here" % (name, obj))
            # The headers that the linked objects read: a library's own
            # count with it, the runtimes' with the runtime.
            for tree_key, objs in own_objects.items():
                tree = trees[tree_key]
                roots = ()
                if tree_key in BUILT:
                    roots = (self.src[tree_key] + os.sep, tree.build + os.sep)
                for obj, headers in tree.deps(sorted(set(objs))).items():
                    for h in headers:
                        if roots and h.startswith(roots):
                            self.headers[tree_key][h].add(name)
                            continue
                        part = self.installed.get(h) or header_part(h)
                        if part:
                            self.headers[part][h].add(name)
                        elif not h.startswith((build + "/", os.path.realpath(root_of_checkout()) + "/")):
                            # the project's own headers carry its licence
                            self.problems.append("%s: the header %s is of no part known here" % (name, h))

    def runtime_source(self, archive, member, units):
        if member in units:
            return units[member].lstrip("./")
        # An import library's entry, made from the library's definition file.
        lib = re.sub(r"^lib|\.a$", "", os.path.basename(archive))
        for rel in ("mingw-w64-crt/lib32/%s.def" % lib, "mingw-w64-crt/lib-common/%s.def.in" % lib,
                    "mingw-w64-crt/lib-common/%s.def" % lib):
            if os.path.exists(os.path.join(self.src["mingw-w64"], rel)):
                return rel
        return "mingw-w64-crt/lib32/%s.def" % lib

    def parts(self):
        return [p for p in PARTS if self.units[p]]

    def notices(self, part):
        """The notices in the comments of the part's linked files."""
        if part not in self.found:
            self.found[part] = scan(self.files(part), self.name_of(part))
        return self.found[part]

    def programs_of(self, part):
        progs = set()
        for d in (self.units[part], self.headers[part]):
            for v in d.values():
                progs |= v
        return [p for p in self.programs if p in progs]

    def files(self, part):
        """The files whose comments are read for the part's notices."""
        if part in BUILT:
            t = self.trees[part]
            return sorted({t.source(o) for o in self.units[part]} | set(self.headers[part]))
        if part == "mingw-w64":
            src = self.src["mingw-w64"]
            return sorted({os.path.join(src, u) for u in self.units[part] if os.path.isfile(os.path.join(src, u))}
                          | set(self.headers[part]))
        return sorted(self.headers[part])

    def name_of(self, part):
        def name(path):
            for root in ([self.src[part]] if part in self.src else []) + \
                    ([self.trees[part].build] if part in BUILT else []):
                if path.startswith(root + os.sep):
                    return os.path.relpath(path, root) if root == self.src.get(part) else \
                        "(generated) " + os.path.relpath(path, root)
            prefix = linked_cache_prefix(path)
            if prefix:
                return "(installed) " + os.path.relpath(path, prefix)
            for root in (GCC_ROOT, SYSROOT, "/usr/share/mingw-w64"):
                if path.startswith(root + os.sep):
                    rel = os.path.relpath(path, root)
                    return re.sub(r"^[^/]*-posix/", "", rel) if root == GCC_ROOT else rel
            return path
        return name


def linked_cache_prefix(path):
    """The install folder of the libraries built here (<cache>/mingw-i686)
    that path lies in, or ""."""
    m = re.match(r"^(.*/mingw-i686)/", path)
    return m.group(1) if m else ""


def root_of_checkout():
    """The checkout this script is in (scripts/lib/ below it)."""
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# --- Debian copyright files ------------------------------------------------

class Stanza:
    def __init__(self, files, copyright, licence, text):
        self.files, self.copyright, self.licence, self.text = files, copyright, licence, text


_DEP5 = {}


def dep5(path):
    if path not in _DEP5:
        _DEP5[path] = _dep5(path)
    return _DEP5[path]


def _dep5(path):
    """The Files stanzas of a machine-readable copyright file, each with its
    licence's text (its own, or that of the file's licence paragraph)."""
    stanzas, texts = [], {}
    for para in re.split(r"\n[ \t]*\n", open(path, encoding="utf-8").read()):
        fields, last = collections.OrderedDict(), None
        for line in para.split("\n"):
            if line[:1] in (" ", "\t") and last:
                fields[last].append(line)
            elif ":" in line:
                last, _, value = line.partition(":")
                fields[last] = [value.strip()] if value.strip() else []
        if "Files" in fields:
            lic = fields.get("License", [""])
            stanzas.append(Stanza(" ".join(x.strip() for x in fields["Files"]).split(),
                                  [x.strip() for x in fields.get("Copyright", [])], lic[0].strip() if lic else "",
                                  [re.sub(r"^\s\.?$", "", x)[1:] if x.strip() != "." else "" for x in lic[1:]]))
        elif "License" in fields and fields["License"]:
            lic = fields["License"]
            texts[lic[0].strip()] = [x[1:] if x.strip() != "." else "" for x in lic[1:]]
    for s in stanzas:
        if not s.text:
            s.text = []
            for name in re.split(r"\s+(?:and|or)\s+", s.licence):
                if name in texts and texts[name]:
                    s.text += ([""] if s.text else []) + texts[name]
    return stanzas


def stanza_of(stanzas, path):
    hit = None
    for s in stanzas:  # the last stanza that matches governs
        if any(fnmatch.fnmatchcase(path, pat) for pat in s.files):
            hit = s
    return hit


def common_licence(name):
    """The file of /usr/share/common-licenses for a licence name (GPL-3+ ->
    GPL-3), or None."""
    base = re.sub(r"\+$", "", name)
    f = os.path.join(COMMON_LICENSES, base)
    return f if os.path.isfile(f) else None


def gcc_blocks():
    text = open(DEBIAN_COPYRIGHT["gcc"], encoding="utf-8").read().split("\n")
    out = []
    for first, after in GCC_BLOCKS:
        a = next(i for i, l in enumerate(text) if l.startswith(first))
        b = next(i for i, l in enumerate(text) if i > a and l.startswith(after))
        block = text[a:b]
        # the pointer to the Debian folder becomes one to the end of this file
        joined = "\n".join(block)
        joined = re.sub(r"On Debian GNU/Linux systems, the complete text of the GNU General\nPublic License is in[^.]*\.\n",
                        "The complete text of the GNU General Public License, version 3, is at the\nend of this file.\n",
                        joined)
        out.append(joined.strip("\n").split("\n"))
    return out


# --- The notices ----------------------------------------------------------

def package_version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True, text=True).stdout.strip()


def source_version(folder):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(folder, "debian/changelog"), "-SVersion"],
                          capture_output=True, text=True).stdout.strip()


def title_of(part, linked):
    if part in BUILT:
        v = source_version(linked.src[part])
    else:
        v = package_version(PACKAGE[part])
    return {
        "opencv": "OpenCV %s (modules core, imgproc, imgcodecs): Apache License 2.0" % v,
        "libpng": "libpng %s: PNG Reference Library License version 2" % v,
        "libjpeg-turbo": "libjpeg-turbo %s: IJG License and 3-clause BSD License" % v,
        "zlib": "zlib %s (Debian package libz-mingw-w64-dev): zlib License" % v,
        "mingw-w64": "mingw-w64 runtime %s (start-up code, C runtime extensions, winpthreads, import "
                     "libraries; Debian package mingw-w64-i686-dev)" % v,
        "gcc": "GCC runtime libraries %s (libstdc++, libgcc; Debian package %s): GNU General Public "
               "License 3 or later with the GCC Runtime Library Exception 3.1" % (v, PACKAGE["gcc"]),
    }[part]


def stanza_hits(part, linked):
    """[(stanza, [paths])] of the Debian copyright file for the part's linked
    units, in the file's order."""
    if part not in linked.hits:
        linked.hits[part] = _stanza_hits(part, linked)
    return linked.hits[part]


def _stanza_hits(part, linked):
    stanzas = dep5(DEBIAN_COPYRIGHT[part])
    hits = collections.OrderedDict()
    for unit in sorted(linked.units[part]):
        s = stanza_of(stanzas, unit)
        if s is None:
            linked.problems.append("%s: no stanza of %s covers %s" % (part, DEBIAN_COPYRIGHT[part], unit))
            continue
        hits.setdefault(id(s), (s, []))[1].append(unit)
    order = {id(s): i for i, s in enumerate(stanzas)}
    return [hits[k] for k in sorted(hits, key=order.get)]


def grouped_notices(found):
    groups = collections.OrderedDict()
    for n in found:
        groups.setdefault(n.body, []).append(n)
    out = []
    for body, group in groups.items():
        first = group[0]
        own = first.statement_lines()
        others = []
        for n in group[1:]:
            for st in n.statement_lines():
                if st not in own and st not in others:
                    others.append(st)
        out += ["", "-" * 72]
        out += textwrap.wrap("In " + ", ".join(sorted({n.path for n in group})) + ":", 72,
                             break_long_words=False, break_on_hyphens=False)
        out.append("")
        text = list(first.lines)
        contiguous = all(first.statements[i + 1][0] == first.statements[i][1] + 1
                         for i in range(len(first.statements) - 1))
        if others and contiguous:
            # The statements of all the files in place of the first file's.
            b = first.statements[-1][1]
            text[b + 1:b + 1] = [l for st in others for l in st]
            others = []
        out += dedent(text)
        if others:
            out += ["", "The other files name these copyright holders as well:", ""]
            out += [l.strip() for st in others for l in st]
    return out


def wrapped(text):
    return textwrap.wrap(text, 72, break_long_words=False, break_on_hyphens=False)


def section(part, linked, appendix):
    """The part's section: its title, the programs that link it, its
    licence texts and the notices of its linked files."""
    out = ["", RULE, title_of(part, linked), RULE, ""]
    units = len(linked.units[part])
    out += wrapped("Linked into %s (%d of its object files%s)." % (
        ", ".join(linked.programs_of(part)), units, ", and headers that they read" if linked.headers[part] else ""))
    if part == "libjpeg-turbo":
        out += ["", IJG_STATEMENT]
    if part == "gcc":
        out += [""] + wrapped(GCC_EXCEPTION_STATEMENT)
    if part in BUILT:
        for f in LICENCE_FILES[part]:
            path = os.path.join(linked.src[part], f)
            out += ["", "--- %s ---" % f, ""] + open(path, encoding="utf-8").read().rstrip("\n").split("\n")
    elif part in ("zlib", "mingw-w64"):
        for stanza, paths in stanza_hits(part, linked):
            out += ["", "--- %s ---" % stanza.licence, ""]
            if part == "mingw-w64":
                out += wrapped("Files linked in: " + ", ".join(paths))
                out.append("")
            out += ["Copyright: " + c for c in stanza.copyright]
            out.append("License: " + stanza.licence)
            if stanza.text:
                out += [""] + stanza.text
            else:
                f = common_licence(stanza.licence)
                if f:
                    appendix.setdefault(os.path.basename(f), f)
                    out += ["", "(The text of %s is at the end of this file.)" % os.path.basename(f)]
    else:
        for block in gcc_blocks():
            out += [""] + block
        appendix.setdefault("GPL-3", os.path.join(COMMON_LICENSES, "GPL-3"))
    found = linked.notices(part)
    if found:
        out += ["", "--- The notices in the %d source files and headers of what is linked ---" % len(linked.files(part))]
        out += grouped_notices(found)
    return out


def write(cache, out_path, title, programs):
    linked = Linked(cache, programs)
    appendix = collections.OrderedDict()
    lines = [title + ": third-party software", ""]
    lines += wrapped("The programs below are linked statically with the parts of the libraries that "
                     "each section names, as the linker pulled them in. Each section gives the "
                     "licence as the library carries it, the copyright holders and the notices "
                     "of the files that are linked.")
    lines += ["", "Programs: " + ", ".join(linked.programs)]
    for part in linked.parts():
        lines += section(part, linked, appendix)
    for name, f in appendix.items():
        lines += ["", RULE, "The text of %s" % name, RULE, ""]
        lines += open(f, encoding="utf-8").read().rstrip("\n").split("\n")
    if linked.problems:
        for p in linked.problems:
            print(p, file=sys.stderr)
        return 1
    text = "\n".join(l.rstrip() for l in lines) + "\n"
    with open(out_path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8"))
    return 0


def sections_of(text):
    """The notices' text cut at each section title (between two rules):
    title -> the section's lines."""
    lines = text.replace("\r", "").split("\n")
    out, current = {}, None
    for i, l in enumerate(lines):
        if i + 1 < len(lines) and i > 0 and lines[i - 1] == RULE and lines[i + 1] == RULE:
            current = out.setdefault(l, [])
        elif current is not None:
            current.append(l)
    return out


def problems_of(linked, text):
    """What the notices' text lacks of what the programs link, and what it
    holds that they do not."""
    problems = list(linked.problems)
    all_lines = text.replace("\r", "").split("\n")
    have_all = body_of(all_lines)
    sections = sections_of(text)
    needed = []  # every text that a linked part asks for
    for part in linked.parts():
        title = title_of(part, linked)
        lines = sections.get(title)
        if lines is None:
            problems.append("%s: its section (%r) is not in the notices" % (part, title))
            lines = []
        # Each part's holders and texts must stand in its own section.
        have = normal(" ".join(lines))
        have_body = body_of(lines)

        def need_text(what, body_lines):
            body = body_of(list(body_lines))
            needed.append(body)
            if body and body not in have_body:
                problems.append("%s: the licence text of %s is not in the notices (%s...)" % (part, what, body[:60]))

        def need_holder(what, h):
            if normal(h) not in have:
                problems.append("%s: %s: holder %r is not in the notices" % (part, what, h))

        if "Linked into " + ", ".join(linked.programs_of(part)) not in " ".join(lines):
            problems.append("%s: the notices do not say that %s link it" % (part, ", ".join(linked.programs_of(part))))
        for n in linked.notices(part):
            for h in n.holders:
                need_holder(n.path, h)
            needed.append(n.body)
            if n.body and n.body not in have_body:
                problems.append("%s: %s: its licence text is not in the notices (%s...)" % (part, n.path, n.body[:60]))
        if part in BUILT:
            for f in LICENCE_FILES[part]:
                need_text(f, open(os.path.join(linked.src[part], f), encoding="utf-8").read().split("\n"))
        elif part in ("zlib", "mingw-w64"):
            for stanza, paths in stanza_hits(part, linked):
                # the stanza's lines as they stand, years and all
                for h in stanza.copyright:
                    if h.lower() != "public-domain":
                        need_holder(paths[0], h)
                if stanza.text:
                    need_text("%s (%s)" % (stanza.licence, paths[0]), stanza.text)
                elif common_licence(stanza.licence):
                    # its text is at the end of the file
                    body = body_of(open(common_licence(stanza.licence), encoding="utf-8").read().split("\n"))
                    if body not in have_all:
                        problems.append("%s: the text of %s is not in the notices" % (part, stanza.licence))
        else:
            for block in gcc_blocks():
                need_text(block[0], block)
            need_holder("GCC", "Free Software Foundation, Inc.")
            gpl = open(os.path.join(COMMON_LICENSES, "GPL-3"), encoding="utf-8").read().split("\n")
            needed.append(body_of(gpl))
            if body_of(gpl) not in have_all:
                problems.append("gcc: the text of the GNU General Public License 3 is not in the notices")
            if normal(GCC_EXCEPTION_STATEMENT) not in have:
                problems.append("gcc: the statement that the runtime library exception applies is not in the notices")
        # What the notices must state in so many words.
        if part == "libjpeg-turbo" and IJG_STATEMENT not in [l.strip() for l in lines]:
            problems.append("libjpeg-turbo: the statement %r is not in the notices" % IJG_STATEMENT)
        if part == "opencv":
            apache = open(os.path.join(linked.src["opencv"], "LICENSE"), encoding="utf-8").read()
            if normal(apache) not in have:
                problems.append("opencv: the full text of the Apache License 2.0 is not in the notices")
    for title in sections:
        if not title.startswith("The text of ") and title not in [title_of(p, linked) for p in linked.parts()]:
            problems.append("the notices have a section %r, which no program links" % title)
    # Nothing of what is not linked: the files named are linked ones, and no
    # licence text of a part of the runtimes' copyright files that is not.
    named = set()
    for part in linked.parts():
        n = linked.name_of(part)
        named |= {n(f) for f in linked.files(part)}
    for m in re.finditer(r"^-{72}\nIn (.*?):\n\n", text.replace("\r", ""), re.M | re.S):
        for f in re.sub(r"\s+", " ", m.group(1)).split(", "):
            if f.strip() and f.strip() not in named:
                problems.append("the notices name %s, which no program links" % f.strip())
    for part in ("zlib", "mingw-w64"):
        hits = stanza_hits(part, linked) if part in linked.parts() else []
        hit_texts = {body_of(s.text) for s, _ in hits}
        linked_files = {p for _, paths in hits for p in paths}
        for s in dep5(DEBIAN_COPYRIGHT[part]):
            t = body_of(s.text)
            if t and t not in hit_texts and len(t) > 80 and t in have_all and not any(t in n for n in needed):
                problems.append("the notices hold the %s text of %s, which no program links" % (s.licence, s.files[0]))
        for m in re.finditer(r"^Files linked in: (.*?)\n\n", text.replace("\r", ""), re.M | re.S):
            for f in re.sub(r"\s+", " ", m.group(1)).split(", "):
                if part == "mingw-w64" and f.strip().startswith("mingw-w64") and f.strip() not in linked_files:
                    problems.append("the notices name %s, which no program links" % f.strip())
    for lic, body in common_licence_bodies():
        if len(body) > 200 and body[:200] in have_all and not any(body[:200] in n for n in needed):
            problems.append("the notices hold the text of %s, which no program links" % lic)
    for m in re.finditer(r"/usr/share/[\w./-]+", text):
        problems.append("the notices point to %s, which a user does not have" % m.group(0))
    seen = []
    for p in problems:
        if p not in seen:
            seen.append(p)
    return seen


_COMMON = []


def common_licence_bodies():
    if not _COMMON:
        for lic in sorted(os.listdir(COMMON_LICENSES)):
            f = os.path.join(COMMON_LICENSES, lic)
            if os.path.isfile(f):
                _COMMON.append((lic, body_of(open(f, encoding="utf-8", errors="replace").read().split("\n"))))
    return _COMMON


def read_notices(path):
    return open(path, encoding="utf-8-sig", errors="replace").read().replace("\r\n", "\n")


def check(cache, notices_file, programs):
    linked = Linked(cache, programs)
    problems = problems_of(linked, read_notices(notices_file))
    for p in problems:
        print(p)
    print("notices: %d linked objects of %d parts read, %d problems" %
          (sum(len(linked.units[p]) for p in PARTS), len(linked.parts()), len(problems)))
    return 1 if problems else 0


# Each kind of loss the check must see: what is taken out of (or put into)
# sound notices, and the problem it must then name.
DOCTORINGS = [
    ("a holder of a library built here", "drop", r"Makoto Matsumoto and Takuji Nishimura",
     "holder 'Makoto Matsumoto and Takuji Nishimura'"),
    ("a holder named only in a runtime's source (winpthreads)", "drop", r"^ *Copyright \(c\) 2015 Intel Corporation$",
     "mingw-w64: mingw-w64-libraries/winpthreads/src/"),
    ("a holder of a Debian copyright stanza", "drop", r"^Copyright: 1997-2001 Lucent Technologies$",
     "holder '1997-2001 Lucent Technologies'"),
    ("the full text of the Apache License 2.0", "drop", r"TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION",
     "opencv: the full text of the Apache License 2.0"),
    ("libpng's licence file", "drop", r"^PNG Reference Library License version 2$", "libpng: the licence text of LICENSE"),
    ("libjpeg-turbo's LICENSE.md", "drop", r"^libjpeg-turbo is covered by three compatible BSD-style",
     "libjpeg-turbo: the licence text of LICENSE.md"),
    ("libjpeg-turbo's README.ijg", "drop", r"^This distribution contains a release of the Independent JPEG Group's free JPEG",
     "libjpeg-turbo: the licence text of README.ijg"),
    ("the IJG's required statement", "drop", r"^This software is based in part on the work of the Independent JPEG Group\.$",
     "libjpeg-turbo: the statement"),
    ("zlib's licence text", "drop", r"^3\. This notice may not be removed or altered from any source distribution\.$",
     "zlib: the licence text of Zlib"),
    ("the runtime's ZPL text", "drop", r"If any files are modified, you must cause the modified files to",
     "mingw-w64: the licence text of ZPL-2.1"),
    ("winpthreads' MIT text", "drop", r"Permission is hereby granted, free of charge, to any person obtaining",
     "mingw-w64: the licence text of expat"),
    ("the GCC Runtime Library Exception", "drop", r"^1\. Grant of Additional Permission\.$",
     "gcc: the licence text of GCC RUNTIME LIBRARY EXCEPTION"),
    ("the statement that the exception applies", "drop", r"^The GCC Runtime Library Exception, version 3\.1, applies",
     "gcc: the statement that the runtime library exception applies"),
    ("the GPL-3 text", "drop", r'^  "This License" refers to version 3 of the GNU General Public License\.$',
     "gcc: the text of the GNU General Public License 3"),
    ("the programs that link a part", "drop", r"^Linked into Pixseek\.exe, Pixcheck\.exe",
     "the notices do not say that Pixseek.exe, Pixcheck.exe link it"),
    ("a source file that no program links", "add", "------------------------------------------------------------------------\n"
     "In modules/imgproc/src/emd.cpp:\n\nCopyright (C) 2000, Intel Corporation, all rights reserved.\n",
     "the notices name modules/imgproc/src/emd.cpp, which no program links"),
    ("a licence text that no program links", "add", "GNU Free Documentation License\n",
     "which no program links"),
]


def selftest(cache, notices_file, programs):
    """Shows that the check fails on each kind of loss: every doctoring of
    the sound notices must give the problem it names, and the sound notices
    none."""
    linked = Linked(cache, programs)
    sound = read_notices(notices_file)
    results = []
    base = problems_of(linked, sound)
    results.append(("the sound notices pass", not base, "; ".join(base[:3])))
    for what, how, pattern, expected in DOCTORINGS:
        if how == "drop":
            lines = sound.split("\n")
            kept = [l for l in lines if not re.search(pattern, l)]
            doctored = "\n".join(kept)
            if len(kept) == len(lines):
                results.append(("fails without " + what, False, "nothing matched %r" % pattern))
                continue
        else:
            if pattern.startswith("GNU Free"):
                doctored = sound + "\n" + open(os.path.join(COMMON_LICENSES, "GFDL-1.3"), encoding="utf-8").read()
            else:
                doctored = sound.replace("\n" + RULE + "\n" + title_of("zlib", linked),
                                         "\n" + pattern + "\n" + RULE + "\n" + title_of("zlib", linked), 1)
        found = problems_of(linked, doctored)
        ok = any(expected in p for p in found)
        results.append(("fails " + ("without " if how == "drop" else "with ") + what, ok,
                        "" if ok else "problems: %s" % ("; ".join(found[:3]) or "none")))
    for what, ok, why in results:
        print(("ok: the notices check " if ok else "FAILED: the notices check ") + what + ("" if ok else ": " + why))
    passed = sum(1 for _, ok, _ in results if ok)
    print("notices-selftest: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if passed == len(results) else 1


def embedded(exe):
    """The notices that a program carries as its THIRD_PARTY_NOTICES
    resource (see pack)."""
    import importlib.util
    loader = importlib.util.spec_from_file_location("check_pe", os.path.join(os.path.dirname(__file__), "check-pe.py"))
    check_pe = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(check_pe)
    for kind, name, _, data in check_pe.Pe(exe).resources(names=True):
        if kind == 10 and name == "THIRD_PARTY_NOTICES":
            size = struct.unpack_from("<I", data)[0]
            text = zlib.decompress(data[4:])
            if len(text) != size:
                raise SystemExit("%s: the notices resource holds %d bytes, not %d" % (exe, len(text), size))
            return text, len(data)
    raise SystemExit("%s carries no THIRD_PARTY_NOTICES resource" % exe)


def list_linked(cache, programs):
    linked = Linked(cache, programs)
    for part in linked.parts():
        print("%s: %s (%d objects, %d headers)" % (part, ", ".join(linked.programs_of(part)),
                                                   len(linked.units[part]), len(linked.headers[part])))
    for p in linked.problems:
        print("!! " + p)
    return 1 if linked.problems else 0


def pack(notices, out):
    data = open(notices, "rb").read()
    with open(out, "wb") as f:
        f.write(struct.pack("<I", len(data)) + zlib.compress(data, 9))
    return 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "linked":
        return list_linked(argv[2], parse_programs(argv[3:]))
    if len(argv) >= 6 and argv[1] == "write":
        return write(argv[2], argv[3], argv[4], parse_programs(argv[5:]))
    if len(argv) >= 5 and argv[1] == "check":
        return check(argv[2], argv[3], parse_programs(argv[4:]))
    if len(argv) == 4 and argv[1] == "pack":
        return pack(argv[2], argv[3])
    if len(argv) >= 5 and argv[1] == "selftest":
        return selftest(argv[2], argv[3], parse_programs(argv[4:]))
    if len(argv) == 4 and argv[1] == "embedded":
        text, size = embedded(argv[2])
        open(argv[3], "wb").write(text)
        print("%s: %d bytes of notices, %d in the resource" % (argv[2], len(text), size))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
