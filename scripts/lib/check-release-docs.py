#!/usr/bin/env python3
"""Checks what the documentation and the Japanese read-me say about the
release against the one list of shipped files and the files themselves:

  the release page (docs/release.md) names, in its paragraph on what the
  zip holds, every file of docs/shipped-files.txt and no other;
  the read-me's list of the folder's contents names the same files;
  every size that the README or a page of docs/ states of a shipped file
  holds: "`F` ... ships at N bytes" exactly, "`F` ... ships under [its
  limit of] X MB" as a bound.

Prints one line per check ("ok: ..." or "FAILED: ...") and last
"docs-check: N passed, M failed"; exits 1 on any failure.

usage: check-release-docs.py <shipped list> <release page> <read-me source> <stage folder>
(the README and the other pages are found beside the release page)
"""
import os
import re
import sys


def shipped(path):
    names = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            names.append(line)
    return names


def readme_paragraph(text):
    """The names in backticks of the release page's paragraph on what the
    zip holds (the one that begins 'makes the zip')."""
    paragraph = next(p for p in text.split("\n\n") if p.startswith("makes the zip"))
    return [n for n in re.findall(r"`([^`]+)`", paragraph) if re.fullmatch(r"[\w-]+(\.\w+)?", n) and
            (re.search(r"\.\w+$", n) or n.isupper())]


def readme_ja_names(text):
    section = text.split("■ このフォルダの内容", 1)[1].split("■", 1)[0]
    return re.findall(r"^  (\S+)", section, re.M)


def sizes(text, names, stage):
    """(what, problem or None) for every size stated of a shipped file."""
    flat = re.sub(r"\s+", " ", text)
    out = []
    for name in names:
        path = os.path.join(stage, name)
        for m in re.finditer(r"`%s`[^.`]*?ships at ([\d,]+) bytes" % re.escape(name), flat):
            stated = int(m.group(1).replace(",", ""))
            actual = os.path.getsize(path)
            out.append(("README: %s is %s bytes" % (name, m.group(1)),
                        None if stated == actual else "it is %d bytes" % actual))
        for m in re.finditer(r"`%s`[^.`]*?ships under (?:its limit of )?([\d.]+) MB" % re.escape(name), flat):
            bound = float(m.group(1)) * 1000 * 1000
            actual = os.path.getsize(path)
            out.append(("README: %s under %s MB (%d bytes)" % (name, m.group(1), actual),
                        None if actual <= bound else "it is %d bytes" % actual))
    return out


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    names = shipped(argv[1])
    readme = open(argv[2], encoding="utf-8").read()
    docs = os.path.dirname(os.path.abspath(argv[2]))
    pages = [os.path.join(os.path.dirname(docs), "README.md")] + \
        sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    every_page = "\n".join(open(p, encoding="utf-8").read() for p in pages)
    readme_ja = open(argv[3], encoding="utf-8").read()
    stage = argv[4]
    results = []

    def check(what, problem):
        results.append(problem is None)
        print(("ok: " if problem is None else "FAILED: ") + what + ("" if problem is None else ": " + problem))

    def same(what, found):
        missing = [n for n in names if n not in found]
        extra = [n for n in found if n not in names]
        problems = (["leaves out " + ", ".join(missing)] if missing else []) + \
                   (["names " + ", ".join(extra) + ", which does not ship"] if extra else [])
        check(what, "; ".join(problems) if problems else None)

    same("the release page names the shipped files", readme_paragraph(readme))
    same("the read-me names the shipped files", readme_ja_names(readme_ja))
    stated = sizes(every_page, names, stage)
    for what, problem in stated:
        check(what, problem)
    passed = sum(results)
    print("docs-check: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
