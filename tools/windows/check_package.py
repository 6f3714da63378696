#!/usr/bin/env python3
"""Checks the Windows zip as a user receives it.

usage: check_package.py ZIP OBJDUMP

One top-level folder holding the programs (the demo, hello, starcatch), the two
replaceable library DLLs, the media, a README.txt with Windows line ends and
the licence of every library linked in; nothing that configures the program
for tests. Each program is a stripped GUI-subsystem executable that imports
only Windows' own DLLs and the two shipped ones; the demo declares
per-monitor DPI awareness.
Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

REQUIRED = ["demo.exe", "hello.exe", "starcatch.exe", "OpenAL32.dll", "libmpg123-0.dll",
            "zqhoh.png", "zqvari.png", "vornak2.mp3", "starcatch.ogg", "chime.wav", "README.txt"]
SHIPPED_DLLS = {"openal32.dll", "libmpg123-0.dll"}
# Windows' own DLLs the program and the shipped DLLs may import.
SYSTEM_DLLS = {
    "advapi32.dll", "avrt.dll", "gdi32.dll", "glu32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "opengl32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "winmm.dll",
    "comctl32.dll", "imm32.dll", "setupapi.dll", "version.dll",
}
# One licence text per library linked into the program or shipped beside it,
# found by a word of its file name.
LICENCES = ["openal", "mpg123", "freeglut", "glew", "jpeg", "speex", "lodepng", "stb",
            "highway", "winpthreads"]
TEST_CONFIGURATION = re.compile(r"(alsoft|openal).*\.(ini|conf)$|\.ini$", re.IGNORECASE)


def imports(objdump, path):
    out = subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout
    return out, {name.lower() for name in re.findall(r"DLL Name: (\S+)", out)}


def check_program(exe, name, objdump):
    faults = []
    header, dlls = imports(objdump, exe)
    if "Windows GUI" not in header:
        faults.append(f"{name} is not a GUI-subsystem program")
    sections = subprocess.run([objdump, "-h", exe], check=True,
                              capture_output=True, text=True).stdout
    if ".debug_" in sections:
        faults.append(f"{name} is not stripped")
    for dll in sorted(dlls - SYSTEM_DLLS - SHIPPED_DLLS):
        faults.append(f"{name} imports {dll}")
    for dll in sorted(SHIPPED_DLLS - dlls):
        faults.append(f"{name} does not load {dll} from beside it")
    # The demo carries its own manifest; a program without one is left to
    # the runtime's own DPI setting.
    if name == "demo.exe":
        with open(exe, "rb") as f:
            if b"PerMonitorV2" not in f.read():
                faults.append(f"{name} declares no per-monitor DPI awareness")
    return faults


def check(zip_path, objdump):
    faults = []
    with zipfile.ZipFile(zip_path) as archive:
        names = [n for n in archive.namelist() if not n.endswith("/")]
        tops = {n.split("/", 1)[0] for n in archive.namelist()}
        if len(tops) != 1 or any("/" not in n for n in names):
            return [f"not one top-level folder: {sorted(tops)}"]
        top = tops.pop()
        inside = {n.split("/", 1)[1]: n for n in names}
        for name in REQUIRED:
            if name not in inside:
                faults.append(f"missing {name}")
        for name in inside:
            if TEST_CONFIGURATION.search(os.path.basename(name)):
                faults.append(f"test configuration in the package: {name}")
        lowered = [n.lower() for n in inside]
        for word in LICENCES:
            if not any(word in n and ("licen" in n or "copying" in n or "copyright" in n)
                       for n in lowered):
                faults.append(f"no licence text for {word}")
        if "README.txt" in inside:
            text = archive.read(inside["README.txt"])
            if b"\n" not in text or re.search(rb"(?<!\r)\n", text):
                faults.append("README.txt has line ends other than CRLF")
        with tempfile.TemporaryDirectory() as scratch:
            archive.extractall(scratch)
            folder = os.path.join(scratch, top)
            for program in sorted(n for n in inside if n.endswith(".exe")):
                faults += check_program(os.path.join(folder, program), program, objdump)
            for dll in ("OpenAL32.dll", "libmpg123-0.dll"):
                path = os.path.join(folder, dll)
                if os.path.exists(path):
                    _, dlls = imports(objdump, path)
                    for other in sorted(dlls - SYSTEM_DLLS):
                        faults.append(f"{dll} imports {other}")
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    faults = check(sys.argv[1], sys.argv[2])
    for fault in faults:
        print(f"{sys.argv[1]}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
