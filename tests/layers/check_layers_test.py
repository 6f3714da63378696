#!/usr/bin/env python3
"""The floor check on copies of the source tree: clean as it is, and failing,
naming the file and line, once an include reaches upwards, sideways on one
floor, or into a backend, or once a program or a public header names a header
of the runtime's own."""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "layers" / "check_layers.py"


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.copy = pathlib.Path(tempfile.mkdtemp(prefix="layers-"))
        self.addCleanup(shutil.rmtree, self.copy)
        for top in ("runtime", "include", "demo", "recorder", "examples"):
            if (ROOT / top).exists():
                shutil.copytree(ROOT / top, self.copy / top)

    def run_check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.copy)],
                              capture_output=True, text=True)

    def plant(self, path, include, quotes='""'):
        file = self.copy / path
        if not file.exists():
            file.parent.mkdir(parents=True, exist_ok=True)
            file.write_text("// A new program.\n#include <vazizuvo/runtime.h>\n")
        lines = file.read_text().splitlines(keepends=True)
        # After the file's first include, where a real one would go.
        at = next(i for i, line in enumerate(lines) if line.startswith("#include")) + 1
        lines.insert(at, f'#include {quotes[0]}{include}{quotes[1]}\n')
        file.write_text("".join(lines))
        return at + 1

    def test_the_tree_as_it_is_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_planted_include_fails_naming_its_line(self):
        cases = [
            ("runtime/core/errors.cpp", "runtime/program/lifecycle.h"),    # upwards
            ("runtime/platform/platform.h", "runtime/core/errors.h"),      # upwards from the bottom
            ("runtime/image/colour.cpp", "runtime/sound/playback.h"),      # sideways on one floor
            ("runtime/display/frames.cpp", "runtime/platform/x11/x.h"),    # into a backend
            ("runtime/platform/x11/message_box.cpp", "runtime/platform/win32/desktop_state.h"),  # backend to backend
            ("runtime/platform/headless/headless.cpp", "runtime/platform/posix/x.h"),  # into a shared backend folder
            ("runtime/program/lifecycle.cpp", "recorder/recording.h"),     # into a program on top
            ("runtime/capture/capture.cpp", "runtime/platform/x11/x.h"),   # a backend other than its own
            ("runtime/program/lifecycle.cpp", "runtime/capture/capture_state.h"),  # up to the capture
        ]
        for path, include in cases:
            with self.subTest(path=path, include=include):
                self.setUp()
                line = self.plant(path, include)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{path}:{line}:", result.stdout)
                self.assertIn(include, result.stdout)

    def test_programs_and_public_headers_name_no_internal_header(self):
        cases = [
            ("demo/script.cpp", "runtime/core/errors.h", '""'),           # the demo
            ("demo/script_math.h", "runtime/core/round_to_int.h", "<>"),  # in angle brackets
            ("games/maze/main.cpp", "runtime/display/frames.h", '""'),    # a folder new to the tree
            ("recorder/recording.cpp", "runtime/platform/headless/headless.h", '""'),  # the recorder
            ("include/vazizuvo/image.h", "runtime/image/image_store.h", '""'),  # a public header
        ]
        for path, include, quotes in cases:
            with self.subTest(path=path, include=include):
                self.setUp()
                line = self.plant(path, include, quotes)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{path}:{line}:", result.stdout)
                self.assertIn(include, result.stdout)


if __name__ == "__main__":
    unittest.main()
