#!/usr/bin/env bash
# Packs the browser build as it is published: one folder holding the page,
# the program (.js, .wasm and its worker script), the pictures and the
# music, a README.txt and the licence of every library in the program.
# Nothing that configures the program for tests goes in.
#
#   tools/web/package.sh BUILD_BIN_DIR DEPENDENCY_PREFIX OUT_DIR
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 BUILD_BIN_DIR DEPENDENCY_PREFIX OUT_DIR" >&2; exit 2; }
bin=$(readlink -f "$1")
prefix=$(readlink -f "$2")
out=$(readlink -m "$3")
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
root=$(cd "$here/../.." && pwd)

# Staged beside the destination and renamed into place, so that a failed
# pack leaves the last good folder, and a link planted at the destination is
# replaced, never written through.
mkdir -p "$(dirname "$out")"
stage=$(mktemp -d "$out.XXXXXX")
old=""
trap 'rm -rf -- "$stage" ${old:+"$old"}' EXIT
chmod 755 "$stage"
mkdir -p "$stage/licenses"

for file in demo.js demo.wasm demo.worker.js zqhoh.png zqvari.png vornak2.mp3; do
  [ -f "$bin/$file" ] || { echo "package: $bin/$file is missing (build the demo first)" >&2; exit 1; }
  cp "$bin/$file" "$stage/"
done
cp -r "$root/demo/web/." "$stage/"
cp "$here/README.txt" "$stage/README.txt"
cp "$here/serve.py" "$stage/serve.py"

# The libraries built from Debian's sources, then Emscripten's own code in
# the program: its C and C++ runtime (musl, libc++), its OpenAL, WebGL and
# threads emulation in demo.js.
cp -r "$prefix/share/licenses/." "$stage/licenses/"
mkdir -p "$stage/licenses/emscripten"
cp /usr/share/doc/emscripten/copyright "$stage/licenses/emscripten/copyright"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +

if [ -e "$out" ] || [ -L "$out" ]; then
  old=$(mktemp -u "$out.old.XXXXXX")
  mv -T "$out" "$old"
fi
mv -T "$stage" "$out"
echo "$out"
