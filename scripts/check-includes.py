#!/usr/bin/env python3
"""Fails on a quoted #include that bypasses the layers.

The build gives each layer an include path of its own headers and those below it, so a header
of a higher layer or of another page is not found. The compiler, though, looks for a quoted
include next to the including file first, so "../scan/X.h" or "gui/X.h" from app/ would build
anyway. This check closes that gap: every quoted include names its header from the project root
(or, in tests/ and bench/, from there), never from the including file's folder, and names only
the file's own layer or those below it.

Usage: check-includes.py [PROJECT_ROOT]
"""

import pathlib
import re
import sys

# Each folder and the folders its files may include besides their own, lowest layer first; the
# closure over these is what a folder sees. It mirrors the BELOW lists of CMakeLists.txt.
PAGES = [
    "welcome", "about", "drives", "results", "update", "folders", "switches", "duplicates",
    "filetypes",
]
BELOW = {
    "base": [],
    "platform": ["base"],
    "platform/posix": ["platform"],
    "platform/windows": ["platform"],
    "common": ["platform/posix", "platform/windows"],
    "system": ["common"],
    "update": ["common"],
    "tweaks": ["common"],
    "scan": ["system", "scan/ntfs"],
    # One layer in two folders: the NTFS table reader fills the scan's table.
    "scan/ntfs": ["scan"],
    "duplicates": ["common"],
    "app": ["scan", "update", "tweaks", "duplicates"],
    "app/cli": ["app"],
    "gui/base": ["app"],
    **{f"gui/{page}": ["gui/base"] for page in PAGES},
    "gui/shell": [f"gui/{page}" for page in PAGES] + ["app/cli"],
    "main": ["gui/shell"],
}
# Folders whose files see everything (tests and benchmarks), checked only for relative includes.
FREE = ["tests", "bench"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def visible(folder):
    seen, todo = {folder}, list(BELOW[folder])
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(BELOW[below])
    return seen


def folder_of(relative):
    parent = relative.parent.as_posix()
    return parent if parent in BELOW else None


def check(root):
    problems = []
    sources = [p for p in root.rglob("*") if p.suffix in (".cpp", ".h") and p.is_file()]
    for path in sorted(sources):
        relative = path.relative_to(root)
        top = relative.parts[0]
        if top.startswith(".") or top == "build":
            continue
        folder = folder_of(relative)
        if folder is None and top not in FREE:
            problems.append(f"{relative}: not in a folder of a layer (scripts/check-includes.py)")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            where = f"{relative}:{number}: \"{name}\""
            if name.endswith(".moc"):
                continue
            if ".." in pathlib.PurePosixPath(name).parts or name.startswith("./"):
                problems.append(f"{where} climbs folders; name it from the project root")
                continue
            if relative.parent != pathlib.Path(".") and (path.parent / name).is_file():
                problems.append(f"{where} is found beside the including file; name it from the "
                                "project root")
                continue
            if folder is None:
                continue
            included = pathlib.PurePosixPath(name).parent.as_posix()
            if included not in BELOW:
                problems.append(f"{where} names no layer's folder")
            elif included not in visible(folder):
                problems.append(f"{where}: {folder}/ may not include {included}/ (a higher "
                                "layer or another page)")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
