#!/usr/bin/env python3
"""Fails when a source file includes a header from a floor above its own.

The runtime is built in floors, each allowed to use only the floors below it:

  platform   the operating-system and window-library seam; its backend
             folders (every folder under runtime/platform/) are named by no
             runtime file outside them, nor by one another
  core       errors, strings, waits, low memory, control flags
  image, sound
  text, display
  keyboard
  program    process entry, threads, exit sequence, end prompt
  capture    the runtime on the headless backend's virtual clock, for a
             recorder: the one floor that names a backend (headless alone)

Folders on the same floor do not include each other either, so each floor
stays one step of a line a newcomer can read from the bottom up.

Programs see the runtime through its public headers alone (include/vazizuvo/,
included as <vazizuvo/...>), which include nothing of the runtime's own.
Every top-level folder that is not the runtime's or beside it (PART_OF_RUNTIME)
holds programs - demo/, examples/, recorder/, any new one - and none of their
files may name a header under runtime/.

Usage: check_layers.py [SOURCE_ROOT]   (default: the repository this is in)
"""

import pathlib
import re
import sys

FLOORS = {
    "runtime/platform": 0,
    "runtime/core": 1,
    "runtime/image": 2,
    "runtime/sound": 2,
    "runtime/text": 3,
    "runtime/display": 3,
    "runtime/keyboard": 4,
    "runtime/program": 5,
    "runtime/capture": 6,
}
# The floors that may name one backend folder, and which.
DRIVES_BACKEND = {"runtime/capture": "runtime/platform/headless"}
# Every folder under runtime/platform/ is a backend (or a part that
# backends share): the tree itself says which there are.
BACKEND_ROOT = "runtime/platform"
PUBLIC_HEADERS = "include"
# The top-level folders that are the runtime, its public headers, or what
# is built and checked beside it; every other one holds programs, the
# recorder among them (it records through vazizuvo/capture.h).
PART_OF_RUNTIME = {"runtime", PUBLIC_HEADERS, "tests", "tools", "bench", "fuzz", "cmake", "assets",
                   "out"}
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]')


def folder_of(path):
    """The floor folder a repository-relative path belongs to, or None."""
    for folder in sorted(FLOORS, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def backend_of(path):
    """The backend folder a repository-relative path lies in, or None."""
    parts = path.split("/")
    if len(parts) > 3 and "/".join(parts[:2]) == BACKEND_ROOT:
        return "/".join(parts[:3])
    return None


def program_folder(root, top):
    """Whether a top-level folder holds programs (a build tree does not)."""
    return (top.is_dir() and top.name not in PART_OF_RUNTIME and not top.name.startswith(".")
            and not (top / "CMakeCache.txt").exists())


def internal(target):
    return target.startswith("runtime/")


def problem(source, target, in_program, program_names=()):
    """Why source may not include target, or None when it may."""
    if target.split("/")[0] in program_names and not in_program:
        return f"the runtime names the program {target.split('/')[0]}/"
    if internal(target) and in_program:
        return f"the program {source.split('/')[0]}/ includes the runtime's internal header"
    if internal(target) and source.startswith(PUBLIC_HEADERS + "/"):
        return "a public header includes the runtime's internal header"
    source_folder, target_folder = folder_of(source), folder_of(target)
    if source_folder is None or target_folder is None:
        return None
    target_backend = backend_of(target)
    if (target_backend and source_folder.startswith("runtime/") and backend_of(source) != target_backend
            and DRIVES_BACKEND.get(source_folder) != target_backend):
        return f"{source_folder} names the backend {target_backend}"
    if source_folder == target_folder:
        return None
    if FLOORS[target_folder] > FLOORS[source_folder]:
        return f"{source_folder} includes the higher floor {target_folder}"
    if FLOORS[target_folder] == FLOORS[source_folder]:
        return f"{source_folder} includes {target_folder} on its own floor"
    return None


def check(root):
    problems = []
    programs = [top for top in sorted(root.iterdir()) if program_folder(root, top)]
    tops = [root / "runtime", root / PUBLIC_HEADERS] + programs
    for top in tops:
        for file in sorted(top.rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            source = file.relative_to(root).as_posix()
            for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                why = problem(source, match.group(1), top in programs,
                              {program.name for program in programs})
                if why:
                    problems.append(f"{source}:{number}: {why} ({match.group(1)})")
    return problems


def main():
    default = pathlib.Path(__file__).resolve().parents[2]
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    problems = check(root)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} include(s) against the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
