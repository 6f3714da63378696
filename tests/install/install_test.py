#!/usr/bin/env python3
"""The runtime as others get it: installed into a fresh prefix, examples/hello
built out of the tree against it, once through find_package and once through
pkg-config, and each build's recorder shown to draw hello's screen.

Usage: install_test.py BUILD_DIR
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e" / "web"))
from cdp import decode_png  # noqa: E402

BUILD = None  # set from the command line
HELLO = ROOT / "examples" / "hello"
MEDIA = ("zqhoh.png", "vornak2.mp3")
# The picture's place on hello's screen (hello.cpp, line 3) and the text's
# row (line 4: row 2 of 16-pixel cells).
PICTURE_BOX = (266, 170, 266 + 107, 170 + 139)
TEXT_ROWS = (16, 32)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=900, **options)
    if result.returncode != 0:
        raise AssertionError(f"{command} failed ({result.returncode}):\n"
                             f"{result.stdout[-3000:]}\n{result.stderr[-3000:]}")
    return result


class InstalledPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="vazizuvo-install-"))
        cls.prefix = cls.scratch / "prefix"
        run(["cmake", "--install", str(BUILD), "--prefix", str(cls.prefix)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def check_recording(self, recorder, name):
        """hello's recorder, run for a second with a key at half a second,
        shows the picture and the text on a black screen."""
        out = self.scratch / f"{name}-recording"
        run([str(recorder), "--seconds", "1", "--key", "0.5", "--out", str(out)])
        frame = decode_png((out / "frame-000001.png").read_bytes())
        self.assertEqual((frame.width, frame.height), (640, 480))

        def lit(x1, y1, x2, y2):
            return sum(1 for y in range(y1, y2) for x in range(x1, x2)
                       if frame.pixel(x, y)[:3] != (0, 0, 0))

        self.assertGreater(lit(*PICTURE_BOX), 107 * 139 // 2, "the picture is missing")
        self.assertGreater(lit(16, TEXT_ROWS[0], 300, TEXT_ROWS[1]), 200, "the text is missing")
        self.assertEqual(lit(0, 340, 640, 480), 0, "the screen below is not black")

        # The recorder is hello's own: its help and its video are named for it.
        usage = subprocess.run([str(recorder), "--help"], capture_output=True, text=True, check=True)
        self.assertTrue(usage.stdout.startswith("usage: hello-record "), usage.stdout)
        video = self.scratch / f"{name}-video"
        run([str(recorder), "--seconds", "0.1", "--format", "y4m", "--out", str(video)])
        self.assertTrue((video / "hello.y4m").read_bytes().startswith(b"YUV4MPEG2 W640 H480"))

    def test_the_package_holds_public_headers_config_and_pkg_config(self):
        headers = sorted(p.name for p in (self.prefix / "include" / "vazizuvo").iterdir())
        self.assertIn("runtime.h", headers)
        self.assertEqual(sorted(p.name for p in (self.prefix / "include").iterdir()), ["vazizuvo"],
                         "only the public headers are installed")
        package = self.prefix / "lib" / "cmake" / "VazizuvoRuntime"
        for name in ("VazizuvoRuntimeConfig.cmake", "VazizuvoRuntimeConfigVersion.cmake",
                     "VazizuvoProgram.cmake", "VazizuvoRuntimeTargets.cmake"):
            self.assertTrue((package / name).is_file(), name)
        self.assertTrue((self.prefix / "lib" / "pkgconfig" / "vazizuvo-runtime.pc").is_file())

    def test_hello_builds_with_find_package_and_records(self):
        build = self.scratch / "hello-cmake"
        # A copy of the example alone, so nothing of the runtime's tree is at hand.
        source = self.scratch / "hello-source"
        shutil.copytree(HELLO, source)
        for media in MEDIA:
            shutil.copy(ROOT / "assets" / media, source / media)
        run(["cmake", "-S", str(source), "-B", str(build), f"-DCMAKE_PREFIX_PATH={self.prefix}"])
        run(["cmake", "--build", str(build), "-j1"])
        self.assertTrue((build / "hello").is_file())
        self.check_recording(build / "hello-record", "cmake")

    def test_hello_builds_with_pkg_config_and_records(self):
        build = self.scratch / "hello-pkg-config"
        build.mkdir()
        environment = dict(os.environ, PKG_CONFIG_PATH=str(self.prefix / "lib" / "pkgconfig"))
        for program, module, start in (("hello", "vazizuvo-runtime", "run_program"),
                                       ("hello-record", "vazizuvo-recorder", "return record_program")):
            header = "program.h" if module == "vazizuvo-runtime" else "recording.h"
            main = build / f"{program}-main.cpp"
            main.write_text(f"#include <vazizuvo/{header}>\nvoid hello();\n"
                            f"int main(int argc, char** argv) {{ {start}(argc, argv, hello); }}\n")
            flags = run(["pkg-config", "--cflags", "--libs", module], env=environment).stdout.split()
            run(["c++", "-std=c++20", "-o", str(build / program), str(HELLO / "hello.cpp"), str(main)]
                + flags)
        for media in MEDIA:
            shutil.copy(ROOT / "assets" / media, build / media)
        self.check_recording(build / "hello-record", "pkg-config")


if __name__ == "__main__":
    BUILD = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
