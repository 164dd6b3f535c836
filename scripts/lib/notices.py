#!/usr/bin/env python3
"""The copyright and licence notices of the sources compiled into the programs.

The libraries that scripts/setup.sh cross-builds (OpenCV's core, imgproc and
imgcodecs, libpng, libjpeg-turbo) are linked into Pixseek.exe and
Pixcheck.exe. Their build trees in the cache folder say which sources went
into each library: build.ninja lists the objects of every static library and
the source of every object, and ninja's dependency log (.ninja_deps) the
headers each object included. This script reads the comments of those files
and keeps each notice: a comment that states a copyright (a holder with a
year) and that is the file's header or speaks of a licence.

  notices.py sources <cache>           the compiled files, one a line
  notices.py extract <cache> <part>    the notices of one part (opencv,
                                       libpng, libjpeg-turbo) as text for
                                       THIRD-PARTY-NOTICES.txt: each licence
                                       text once, under the copyright lines
                                       of all files that carry it
  notices.py check <cache> <notices>   fails (exit 1) when a holder or a
                                       licence text of a notice is not in the
                                       notices file, or when that file points
                                       to a licence outside it

zlib and the mingw-w64 and GCC runtimes are not built here: release.sh takes
their notices from their Debian packages.
"""
import collections
import os
import re
import subprocess
import sys
import textwrap

# part -> (build folder in the cache, the static libraries that are linked)
PARTS = {
    "opencv": ("build-opencv", re.compile(r"lib/libopencv_(core|imgproc|imgcodecs)\d*\.a$")),
    "libpng": ("build-png", re.compile(r"libpng16\.a$")),
    "libjpeg-turbo": ("build-jpeg", re.compile(r"libjpeg\.a$")),
}

YEAR = r"(?:19|20)\d\d"
# "Copyright (C) 2000-2008, Intel", "(c) 2006 by", "Copyright 2011, 2012 The ..."
COPYRIGHT = re.compile(r"(?:\bcopyright\b\s*(?:\(c\)|©)?|\(c\)|©)\s*((?:%s(?:\s*-\s*%s)?\s*[,.]?\s*)+)(.*)" % (YEAR, YEAR),
                       re.I)
SOURCE_PACKAGE = {"opencv": "opencv", "libpng": "libpng1.6", "libjpeg-turbo": "libjpeg-turbo"}
STATEMENT_FIRST = re.compile(r"\s*(?:copyright\b|\(c\)|©)", re.I)
LICENCE_WORDS = re.compile(r"redistribut|permission|licen[cs]e|warrant|freely|public domain", re.I)
DECORATION = re.compile(r"^[\s/*=#\-M\\|+]*$")


def build_files(cache, part):
    """The sources and headers compiled into the part's linked libraries."""
    folder, wanted = PARTS[part]
    build = os.path.join(cache, folder)
    ninja = open(os.path.join(build, "build.ninja"), encoding="utf-8").read()
    source_of = dict(re.findall(r"^build (\S+\.obj): \S+_COMPILER\S* (\S+)", ninja, re.M))
    objects = []
    for lib, objs in re.findall(r"^build (\S+\.a): \S*STATIC_LIBRARY_LINKER\S* ([^|\n]*)", ninja, re.M):
        if wanted.search(lib):
            objects += objs.split()
    if not objects:
        raise SystemExit("no linked library of %s in %s" % (part, build))
    files = {os.path.realpath(source_of[o]) for o in objects}
    src_root = os.path.realpath(os.path.join(cache, "src", SOURCE_PACKAGE[part]))
    src_root = os.path.join(src_root, next(d for d in sorted(os.listdir(src_root))
                                           if os.path.isdir(os.path.join(src_root, d))))
    # The headers: ninja's log of what each object read (gcc's depfiles),
    # those of the part's own source and build folders.
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"] + objects, capture_output=True, text=True,
                          check=True).stdout
    roots = (src_root + os.sep, os.path.realpath(build) + os.sep)
    for line in deps.splitlines():
        if line.startswith("    "):
            f = line.strip()
            f = os.path.realpath(f if os.path.isabs(f) else os.path.join(build, f))
            if f.startswith(roots):
                files.add(f)
    outside = [f for f in files if not f.startswith(roots)]
    if outside:
        raise SystemExit("%s: sources outside its folders: %s" % (part, ", ".join(outside[:3])))
    return sorted(files), src_root, os.path.realpath(build)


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
            i = j + 1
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


def notices(cache, part):
    files, src_root, build = build_files(cache, part)
    found = []
    for path in files:
        text = open(path, encoding="utf-8", errors="replace").read()
        name = os.path.relpath(path, src_root) if path.startswith(src_root + os.sep) else \
            "(generated) " + os.path.relpath(path, build)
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
            found.append(Notice(name, lines))
    return found, files


def dedent(lines):
    lines = list(lines)
    while lines and DECORATION.match(lines[0]):
        lines.pop(0)
    while lines and DECORATION.match(lines[-1]):
        lines.pop()
    indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
    return [l[indent:].rstrip() if l.strip() else "" for l in lines]


def extract(cache, part):
    found, files = notices(cache, part)
    groups = collections.OrderedDict()
    for n in found:
        groups.setdefault(n.body, []).append(n)
    out = ["The copyright and licence notices of the %d source files and headers compiled" % len(files),
           "into the library, each text once, with the copyright lines of every file that",
           "carries it."]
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
            a, b = first.statements[0][0], first.statements[-1][1]
            text[b + 1:b + 1] = [l for st in others for l in st]
            others = []
        out += dedent(text)
        if others:
            out += ["", "The other files name these copyright holders as well:", ""]
            out += [l.strip() for st in others for l in st]
    return "\n".join(out) + "\n"


def check(cache, notices_file):
    text = open(notices_file, encoding="utf-8", errors="replace").read()
    lines = text.splitlines()
    have = normal(" ".join(lines))
    have_body = body_of(lines)
    problems = []
    count = 0
    for part in PARTS:
        found, files = notices(cache, part)
        count += len(files)
        for n in found:
            for h in n.holders:
                if normal(h) not in have:
                    problems.append("%s: %s: holder %r is not in the notices" % (part, n.path, h))
            if n.body and n.body not in have_body:
                problems.append("%s: %s: its licence text is not in the notices (%s...)" % (part, n.path, n.body[:60]))
    for m in re.finditer(r"/usr/share/[\w./-]+", text):
        problems.append("the notices point to %s, which a user does not have" % m.group(0))
    seen = []
    for p in problems:
        if p not in seen:
            print(p)
            seen.append(p)
    print("notices: %d compiled files read, %d problems" % (count, len(seen)))
    return 1 if seen else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "sources":
        for part in PARTS:
            for f in build_files(argv[2], part)[0]:
                print(part, f)
        return 0
    if len(argv) == 4 and argv[1] == "extract" and argv[3] in PARTS:
        sys.stdout.write(extract(argv[2], argv[3]))
        return 0
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
