#!/usr/bin/env python3
"""Fails when a shipped file names a folder of the build machine.

Reads every file given (folders: every file below them) as bytes, as
8-bit text and as UTF-16 (the programs' resources and wide strings), and
looks for the user's home folder ($HOME), the temporary folder ($TMPDIR),
/tmp, /root and /home, and the folders given with --folder (the dependency
cache, the checkout, the build tree).

Prints one line per file ("ok: ..." or "FAILED: ..." with what it names and
where) and last "host-paths: N passed, M failed"; exits 1 on any failure.

usage: check-host-paths.py [--folder F ...] <file or folder> ...
"""
import argparse
import os
import re
import sys

# /tmp, /root, /home as a folder: not inside a longer name ("/tmpl",
# "foo/root"), followed by a separator or the end of the string.
FIXED = r"(?<![\w.~-])/(?:tmp|root|home)(?![\w.-])"


def patterns(folders):
    found = [FIXED]
    for f in folders:
        f = f.rstrip("/")
        if f and f not in ("/", "/tmp", "/root", "/home"):
            found.append(re.escape(f) + r"(?![\w.-])")
    return re.compile("|".join(found))


def texts(data):
    """The file as 8-bit text and as UTF-16 at both alignments."""
    yield "bytes", data.decode("latin-1")
    for start in (0, 1):
        yield "UTF-16", data[start:].decode("utf-16-le", errors="replace")


def check_file(path, pattern):
    data = open(path, "rb").read()
    hits = []
    for kind, text in texts(data):
        for m in pattern.finditer(text):
            context = text[max(0, m.start() - 30):m.end() + 30]
            context = re.sub(r"[^\x20-\x7e]", ".", context)
            hits.append("%s %r in %s: ...%s..." % (kind, m.group(0), os.path.basename(path), context))
    return hits


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--folder", action="append", default=[])
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    folders = list(args.folder)
    for var in ("HOME", "TMPDIR"):
        if os.environ.get(var):
            folders.append(os.environ[var])
    folders += [os.path.realpath(f) for f in folders]
    pattern = patterns(sorted(set(folders)))
    files = []
    for p in args.paths:
        if os.path.isdir(p):
            for dirpath, _, names in os.walk(p):
                files += [os.path.join(dirpath, n) for n in sorted(names)]
        else:
            files.append(p)
    results = []
    for f in sorted(files):
        hits = check_file(f, pattern)
        results.append(not hits)
        if hits:
            print("FAILED: %s names a folder of the build machine: %s" % (f, "; ".join(hits[:3])))
        else:
            print("ok: %s names no folder of the build machine" % os.path.basename(f))
    passed = sum(results)
    print("host-paths: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
