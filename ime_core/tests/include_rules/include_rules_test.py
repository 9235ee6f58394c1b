#!/usr/bin/env python3
"""Checks the engine's include rules.

Usage: include_rules_test.py ENGINE_SRC [CORE_DIR ...]

ENGINE_SRC is the engine's src/ folder; its README.md holds the table of areas
and the areas each may include. Every include of an engine file must name an
area it may include, no two module folders may include each other (directly or
round a longer cycle), and nothing but README.md and area folders may sit in
ENGINE_SRC. Each CORE_DIR may include nothing of the engine but ime_core.h.
Prints one line per violation and exits 1 when there is any.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".c", ".cpp", ".inc"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
ROW = re.compile(r"^\|\s*`([a-z_]+)/`\s*\|[^|]*\|([^|]*)\|\s*$", re.M)
PUBLIC_HEADER = "ime_core.h"


def read_rules(src):
    readme = src / "README.md"
    if not readme.is_file():
        sys.exit(f"{readme}: missing; it holds the table of areas")
    rules = {}
    for area, allowed in ROW.findall(readme.read_text(encoding="utf-8")):
        rules[area] = set(re.findall(r"`([a-z_]+)/`", allowed))
    if not rules:
        sys.exit(f"{readme}: no area table found")
    for area, allowed in rules.items():
        for other in allowed - rules.keys():
            sys.exit(f"{readme}: area {area}/ may include {other}/, which the table does not list")
    return rules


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


def check_engine(src, rules, problems):
    for entry in sorted(src.iterdir()):
        if entry.name == "README.md":
            continue
        if not entry.is_dir():
            problems.append(f"{entry}: loose in src/; every file belongs to an area")
        elif entry.name not in rules:
            problems.append(f"{entry}: folder is no area of src/README.md")

    graph = {}
    for path in sources(src):
        relative = path.relative_to(src)
        area = relative.parts[0]
        if area not in rules:
            continue
        module = str(relative.parent)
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
    if len(argv) < 2:
        sys.exit(__doc__)
    src = Path(argv[1])
    rules = read_rules(src)
    problems = []
    check_engine(src, rules, problems)
    for folder in argv[2:]:
        check_core(Path(folder), src, rules, problems)
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include rule violations")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
