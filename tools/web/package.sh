#!/usr/bin/env bash
# Packs the browser build as it is published: one folder holding the
# demo's page, the program (.js, .wasm and its worker script), the pictures
# and the music, a README.txt and the licence of every library in the
# program, and a folder NAME/ for every other program built (hello/), with
# its own page, program and media. Each page folder has serve.py, which its
# page names. Nothing that configures a program for tests goes in.
#
#   tools/web/package.sh BUILD_BIN_DIR DEPENDENCY_PREFIX OUT_DIR
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 BUILD_BIN_DIR DEPENDENCY_PREFIX OUT_DIR" >&2; exit 2; }
bin=$(readlink -f "$1")
prefix=$(readlink -f "$2")
out=$(readlink -m "$3")
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)

# Staged beside the destination and renamed into place, so that a failed
# pack leaves the last good folder, and a link planted at the destination is
# replaced, never written through.
mkdir -p "$(dirname "$out")"
stage=$(mktemp -d "$out.XXXXXX")
old=""
trap 'rm -rf -- "$stage" ${old:+"$old"}' EXIT
chmod 755 "$stage"
mkdir -p "$stage/licenses"

cp "$here/README.txt" "$stage/README.txt"

# Every program the build made (BUILD_BIN_DIR/programs/NAME.txt: the
# program file, then what travels beside it; its page in
# BUILD_BIN_DIR/pages/NAME/), the demo at the top.
[ -f "$bin/programs/demo.txt" ] || { echo "package: $bin/programs/demo.txt is missing (build the programs first)" >&2; exit 1; }
for list in "$bin"/programs/*.txt; do
  name=$(basename "$list" .txt)
  folder=$stage/$name
  if [ "$name" = demo ]; then
    folder=$stage
  elif [ -e "$folder" ]; then
    echo "package: a program named $name would take the place of $name in the folder" >&2
    exit 1
  fi
  { read -r program; mapfile -t beside; } < "$list"
  # Emscripten's program file is the script; beside it, its WebAssembly and
  # its threads' script.
  base=${program%.js}
  mkdir -p "$folder"
  for file in "$program" "$base.wasm" "$base.worker.js" "${beside[@]}"; do
    [ -f "$bin/$file" ] || { echo "package: $bin/$file is missing (build the programs first)" >&2; exit 1; }
    cp "$bin/$file" "$folder/"
  done
  [ -f "$bin/pages/$name/program.js" ] || { echo "package: $bin/pages/$name/program.js is missing (build the programs first)" >&2; exit 1; }
  cp -r "$bin/pages/$name/." "$folder/"
  cp "$here/serve.py" "$folder/serve.py"
done

# The libraries built from Debian's sources, then Emscripten's own code in
# the program: its C and C++ runtime (musl, libc++), its OpenAL, WebGL and
# threads emulation in each program's script.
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
