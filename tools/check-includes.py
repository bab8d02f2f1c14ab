#!/usr/bin/python3
"""Checks that each src/<folder> includes only the project folders its row in the folder
table of docs/ARCHITECTURE.md allows (column "may include").

    tools/check-includes.py [ROOT]

A cell names the folders it allows in backticks (`text`, `store`); "everything above"
allows every folder of the rows above it. A file's own folder is always allowed. Prints
one line per violation, "file:line: ...", and exits 1 when there is any; exits 2 when the
table cannot be read or a folder under src/ has no row.
"""

import pathlib
import re
import sys

# Only quoted includes are the project's: <net/if.h> is the system's, not src/net.
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FOLDER_CELL = re.compile(r"^`src/([A-Za-z0-9_]+)`$")
NAME = re.compile(r"`([A-Za-z0-9_]+)`")
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def read_table(architecture):
    """Returns {folder: set of folders it may include}, in table order."""
    allowed = {}
    column = None
    for line in architecture.read_text(encoding="utf-8").splitlines():
        if not line.lstrip().startswith("|"):
            continue
        row = cells(line)
        if column is None:
            if "may include" in row:
                column = row.index("may include")
            continue
        if len(row) <= column:
            continue
        match = FOLDER_CELL.match(row[0])
        if not match:
            continue
        cell = row[column]
        names = set(NAME.findall(cell))
        if "everything above" in cell:
            for above in allowed:
                names.add(above)
        allowed[match.group(1)] = names
    if column is None:
        raise ValueError("no column \"may include\" in " + str(architecture))
    return allowed


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    try:
        allowed = read_table(root / "docs" / "ARCHITECTURE.md")
    except (OSError, ValueError) as error:
        print("check-includes: " + str(error), file=sys.stderr)
        return 2

    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    missing = [f for f in folders if f not in allowed]
    if missing:
        for folder in missing:
            print("check-includes: src/%s has no row in docs/ARCHITECTURE.md" % folder,
                  file=sys.stderr)
        return 2
    project = set(folders) | set(allowed)

    violations = 0
    for folder in folders:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = match.group(1).split("/", 1)[0]
                if target not in project or target == folder or target in allowed[folder]:
                    continue
                permitted = ", ".join(sorted(allowed[folder])) or "no project folder"
                print("%s:%d: includes %s, but src/%s may include only: %s"
                      % (path.relative_to(root), number, match.group(1), folder, permitted))
                violations += 1
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
