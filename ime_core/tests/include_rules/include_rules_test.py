#!/usr/bin/env python3
"""Checks the include rules of a source folder whose README.md tables its areas.

Usage: include_rules_test.py ENGINE_SRC [CORE_DIR ...]
       include_rules_test.py --folders LIBRARY_DIR

ENGINE_SRC is the engine's src/ folder; its README.md holds the table of areas
and the areas each may include. Every include of an engine file must name an
area it may include, no two module folders may include each other (directly or
round a longer cycle), and nothing but README.md and area folders may sit in
ENGINE_SRC. Each CORE_DIR may include nothing of the engine but ime_core.h.

LIBRARY_DIR is a folder of Sources/ (the application, the platform layers)
whose README.md tables its folders the same way; a row may also name a source
file at its top (the program's main file) or a folder inside another row's
("InputMethod/ibus/"), and "the folders above" in a row stands for every row
before it. A file belongs to the deepest row whose folder holds it, and so
does the file an include names: a folder's row does not cover the rows inside
it. Its includes name it from its parent folder ("TolvType/Kit/we_row.h");
only those are checked, and modules may include each other as long as their
folders may.

Prints one line per violation and exits 1 when there is any.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".c", ".cpp", ".inc"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
ROW = re.compile(r"^\|\s*`((?:[A-Za-z_0-9]+/)+|[A-Za-z_0-9]+\.[a-z]+)`\s*\|[^|]*\|([^|]*)\|\s*$", re.M)
NAMED_AREA = re.compile(r"`((?:[A-Za-z_0-9]+/)*[A-Za-z_0-9]+)/`")
ABOVE = "the folders above"
PUBLIC_HEADER = "ime_core.h"
# Files of the tree that are no sources of any area.
TREE_FILES = {"README.md", "CMakeLists.txt"}


def read_rules(src):
    """The areas in the table's order, each with the areas it may include."""
    readme = src / "README.md"
    if not readme.is_file():
        sys.exit(f"{readme}: missing; it holds the table of areas")
    rules = {}
    for name, allowed in ROW.findall(readme.read_text(encoding="utf-8")):
        named = set(NAMED_AREA.findall(allowed))
        if ABOVE in allowed:
            named |= rules.keys()
        rules[name.removesuffix("/")] = named
    if not rules:
        sys.exit(f"{readme}: no area table found")
    for area, allowed in rules.items():
        for other in allowed - rules.keys():
            sys.exit(f"{readme}: area {area}/ may include {other}/, which the table does not list")
    return rules


def shown(area):
    """An area as the table writes it: a folder with its slash, a file as it is."""
    return area if "." in area else area + "/"


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1), match.group(2)


def find_cycles(graph):
    """Strongly connected components of more than one module."""
    index, low, stack, on_stack, cycles = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return cycles


def check_layout(src, rules, problems):
    tops = {area.split("/", 1)[0] for area in rules}
    for entry in sorted(src.iterdir()):
        if entry.name in TREE_FILES or entry.name in tops:
            continue
        if entry.is_dir():
            problems.append(f"{entry}: folder is no area of {src.name}/README.md")
        else:
            problems.append(f"{entry}: loose in {src.name}/; every file belongs to an area")


def area_sources(src, rules):
    """Each source file of an area, with its area."""
    for path in sources(src):
        area = path.relative_to(src).parts[0]
        if area in rules:
            yield path, area


def room_of(parts, rules):
    """The deepest row of the table that holds the file at `parts` (its
    path's parts inside the library folder); none when no row does."""
    for depth in range(len(parts), 0, -1):
        room = "/".join(parts[:depth])
        if room in rules:
            return room
    return None


def check_engine(src, rules, problems):
    check_layout(src, rules, problems)
    graph = {}
    for path, area in area_sources(src, rules):
        module = str(path.relative_to(src).parent)
        for line, bracket, name in includes(path):
            if name == PUBLIC_HEADER:
                continue
            first = name.split("/", 1)[0]
            where = f"{path}:{line}: {name}"
            if first not in rules:
                if bracket == '"':
                    problems.append(f"{where}: names no area; include engine files from src/")
                continue
            if first != area and first not in rules[area]:
                problems.append(f"{where}: {area}/ may not include {first}/")
            target = str(Path(name).parent)
            if target != module:
                graph.setdefault(module, set()).add(target)

    for cycle in find_cycles(graph):
        problems.append(f"{src}: module folders include each other: {', '.join(cycle)}")


def check_folders(library, rules, problems):
    check_layout(library, rules, problems)
    qualifier = library.name + "/"
    for path in sources(library):
        room = room_of(path.relative_to(library).parts, rules)
        if room is None:
            continue
        for line, bracket, name in includes(path):
            where = f"{path}:{line}: {name}"
            if not name.startswith(qualifier):
                beside = path.parent / name
                if bracket == '"' and beside.is_file() and beside.resolve().is_relative_to(library.resolve()):
                    problems.append(f"{where}: include {library.name}'s files from {library.parent.name}/")
                continue
            target = room_of(tuple(name[len(qualifier):].split("/")), rules)
            if target is None:
                problems.append(f"{where}: names no folder of {library.name}/README.md")
            elif target != room and target not in rules[room]:
                problems.append(f"{where}: {shown(room)} may not include {shown(target)}")


def check_core(folder, src, rules, problems):
    engine_root = src.parent
    for path in sources(folder):
        for line, _, name in includes(path):
            if name == PUBLIC_HEADER:
                continue
            first = name.split("/", 1)[0]
            reaches_engine = (
                first in rules
                or (src / name).is_file()
                or (engine_root / "include" / name).is_file()
                or (path.parent / name).resolve().is_relative_to(engine_root.resolve())
            )
            if reaches_engine:
                problems.append(f"{path}:{line}: {name}: only {PUBLIC_HEADER} of the engine may be included here")


def main(argv):
    problems = []
    if len(argv) == 3 and argv[1] == "--folders":
        library = Path(argv[2])
        check_folders(library, read_rules(library), problems)
    elif len(argv) >= 2 and not argv[1].startswith("-"):
        src = Path(argv[1])
        rules = read_rules(src)
        check_engine(src, rules, problems)
        for folder in argv[2:]:
            check_core(Path(folder), src, rules, problems)
    else:
        sys.exit(__doc__)
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include rule violations")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
