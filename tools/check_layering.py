#!/usr/bin/env python3
"""Checks every #include of the program against the allowed directions between its folders.

Usage: check_layering.py [--root DIR] [--qt-include DIR]

Each folder may include its own headers and those of the folders it depends on (see
DESIGN.md, Layout). Headers reached through other headers count too, so a listing file
cannot pull in widgets through an export header. Project headers from another folder
are included by their path from the project root. Qt is checked by module: some folders
use no Qt at all, some no widgets. Exits 1 and prints each offending line.
"""

import argparse
import os
import re
import sys

# Direct dependencies; a folder may also use what its dependencies use (see closure()).
DEPENDS = {
    "platform/rtl": [],
    "platform/crypto": [],
    "platform/gdi": [],
    "platform/os": ["platform/rtl", "platform/crypto"],
    "platform/report": ["platform/rtl", "platform/os", "platform/gdi"],
    "foundation": ["platform/rtl", "platform/os", "platform/crypto", "platform/gdi", "platform/report"],
    "foundation/ui": ["foundation"],
    "pdf": ["platform/gdi", "platform/crypto"],
    "export": ["foundation", "foundation/ui", "pdf"],
    "export/ui": ["export", "foundation/ui"],
    "listing": ["foundation", "export"],
    "app": ["listing", "export", "export/ui", "foundation/ui", "pdf"],
    "fuzz": ["app"],
    "tools": ["app"],
}
# Folders a folder must not reach, even through an allowed one.
NEVER = {
    "listing": {"foundation/ui", "export/ui"},
}
# Qt: "none" = no Qt header at all; "nowidgets" = no widget modules.
QT_RULE = {
    "platform/gdi": "none",
    "platform/crypto": "none",
    "pdf": "none",
    "platform/rtl": "nowidgets",
    "platform/os": "nowidgets",
    "platform/report": "nowidgets",
    "foundation": "nowidgets",
    "listing": "nowidgets",
    "export": "nowidgets",
}
WIDGET_MODULES = {"QtWidgets", "QtPrintSupport", "QtOpenGLWidgets"}
SOURCE_DIRS = ["platform", "foundation", "listing", "export", "pdf", "app", "fuzz", "tools", "tests"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def closure(folder):
    seen = set()
    todo = list(DEPENDS.get(folder, []))
    while todo:
        f = todo.pop()
        if f in seen:
            continue
        seen.add(f)
        todo.extend(DEPENDS.get(f, []))
    return seen - NEVER.get(folder, set())


def folder_of(rel):
    """The layering folder of a path relative to the root (None: not checked)."""
    parts = rel.split("/")
    if parts[0] == "tests":
        return None
    if parts[0] in ("platform", "foundation", "export") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


class Checker:
    def __init__(self, root, qt_include):
        self.root = os.path.abspath(root)
        self.qt_include = qt_include
        self.files = {}  # rel path -> list of (line, kind, name)
        self.errors = []
        self.by_name = {}
        for top in SOURCE_DIRS:
            base = os.path.join(self.root, top)
            for dirpath, dirnames, filenames in os.walk(base):
                rel_dir = os.path.relpath(dirpath, self.root)
                if rel_dir.startswith("tests/data"):
                    dirnames[:] = []
                    continue
                dirnames[:] = [d for d in dirnames if not d.startswith(".") and not d.startswith("build")]
                for fn in filenames:
                    if fn.endswith(EXTENSIONS):
                        rel = os.path.join(rel_dir, fn).replace(os.sep, "/")
                        self.files[rel] = None
                        self.by_name.setdefault(fn, []).append(rel)
        self.qt_modules = {}
        if qt_include and os.path.isdir(qt_include):
            for module in os.listdir(qt_include):
                mdir = os.path.join(qt_include, module)
                if module.startswith("Qt") and os.path.isdir(mdir):
                    for header in os.listdir(mdir):
                        self.qt_modules.setdefault(header, module)

    def includes(self, rel):
        if self.files.get(rel) is None:
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                text = strip_comments(f.read())
            found = []
            for no, line in enumerate(text.split("\n"), 1):
                m = INCLUDE.match(line)
                if m:
                    found.append((no, m.group(1), m.group(2)))
            self.files[rel] = found
        return self.files[rel]

    def resolve(self, rel, kind, name):
        """Project path of an include, '' for a system or generated header."""
        if kind == '"':
            own = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
            if own in self.files:
                return own
        if name in self.files:
            return name
        if rel.startswith("tests/") and "tests/" + name in self.files:
            return "tests/" + name
        return ""

    def qt_module(self, name):
        if "/" in name:
            head = name.split("/", 1)[0]
            return head if head.startswith("Qt") else None
        if name in self.qt_modules:
            return self.qt_modules[name]
        if not self.qt_modules and re.match(r"^Q[A-Z]\w*$", name):
            return "Qt"  # Qt not found: any Qt-looking header counts as Qt
        return None

    def error(self, rel, no, msg):
        self.errors.append(f"{rel}:{no}: {msg}")

    def check_file(self, rel):
        folder = folder_of(rel)
        in_tests = folder is None
        for no, kind, name in self.includes(rel):
            target = self.resolve(rel, kind, name)
            if not target:
                base = os.path.basename(name)
                if kind == '"' and base in self.by_name and not name.endswith(".moc"):
                    self.error(rel, no, f'"{name}" is a project header from another folder: '
                                        f'include it by its path from the project root')
                continue
            if in_tests:
                continue
            if kind == '"' and os.path.dirname(target) != os.path.dirname(rel) and target != name:
                self.error(rel, no, f'"{name}": include project headers of other folders by their path '
                                    f'from the project root ("{target}")')
        if in_tests:
            return
        # Every header reached from this file, directly or through other headers.
        allowed = closure(folder) | {folder}
        qt_rule = QT_RULE.get(folder)
        seen = set()
        todo = [(rel, None)]
        while todo:
            current, line = todo.pop()
            if current in seen:
                continue
            seen.add(current)
            # A header of this folder answers for its own includes.
            if current != rel and folder_of(current) == folder:
                continue
            through = "" if current == rel else f" (through {current})"
            for no, kind, name in self.includes(current):
                at = no if line is None else line
                target = self.resolve(current, kind, name)
                if target:
                    tfolder = folder_of(target)
                    if tfolder not in allowed:
                        self.error(rel, at, f"{folder} may not include {tfolder}: {target}{through}")
                    else:
                        todo.append((target, at))
                    continue
                module = self.qt_module(name)
                if module and qt_rule == "none":
                    self.error(rel, at, f"{folder} uses no Qt: <{name}>{through}")
                elif module in WIDGET_MODULES and qt_rule == "nowidgets":
                    self.error(rel, at, f"{folder} uses no Qt widgets: <{name}> is {module}{through}")

    def run(self):
        for rel in sorted(self.files):
            folder = folder_of(rel)
            if folder is not None and folder not in DEPENDS:
                self.error(rel, 1, f"folder {folder} has no place in the layering (tools/check_layering.py)")
                continue
            self.check_file(rel)
        # One report per line and message.
        return sorted(set(self.errors))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--qt-include", default="", help="folder holding QtCore, QtWidgets, ...")
    args = parser.parse_args()
    errors = Checker(args.root, args.qt_include).run()
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) against the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
