#!/usr/bin/env bash
# Packs the Windows programs as a user receives them: one folder holding the
# stripped demo.exe and every other program built (hello.exe), the two
# library DLLs, the media, a README.txt with
# Windows line ends and the licence of every library in or beside the
# program, zipped. Nothing that configures the program for tests goes in.
#
#   tools/windows/package.sh BUILD_BIN_DIR DEPENDENCY_PREFIX OUT.zip
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 BUILD_BIN_DIR DEPENDENCY_PREFIX OUT.zip" >&2; exit 2; }
bin=$(readlink -f "$1")
prefix=$(readlink -f "$2")
zip_path=$(readlink -m "$3")
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
folder_name=$(basename "$zip_path" .zip)

stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
folder=$stage/$folder_name
mkdir -p "$folder/licenses"

# Every program the build made (BUILD_BIN_DIR/programs/NAME.txt: the
# program file, then what travels beside it), the demo first among them.
[ -f "$bin/programs/demo.txt" ] || { echo "package: $bin/programs/demo.txt is missing (build the programs first)" >&2; exit 1; }
for list in "$bin/programs/demo.txt" "$bin"/programs/*.txt; do
  { read -r program; mapfile -t beside; } < "$list"
  [ -f "$folder/$program" ] && continue
  x86_64-w64-mingw32-strip -o "$folder/$program" "$bin/$program"
  for file in "${beside[@]}"; do
    [ -f "$folder/$file" ] || cp "$bin/$file" "$folder/"
  done
done
sed 's/$/\r/' "$here/README.txt" > "$folder/README.txt"

# The libraries built from Debian's sources, then the compiler's own ones
# linked into the program: MinGW-w64's start-up code and winpthreads, and
# GCC's libgcc and libstdc++.
cp -r "$prefix/share/licenses/." "$folder/licenses/"
mkdir -p "$folder/licenses/mingw-w64-winpthreads" "$folder/licenses/gcc-runtime"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licenses/mingw-w64-winpthreads/copyright"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licenses/gcc-runtime/copyright"

# Packed beside its destination and renamed into place: a failed pack
# leaves no half zip under the final name, and a link planted there is
# replaced, never written through.
mkdir -p "$(dirname "$zip_path")"
partial=$(mktemp "$zip_path.XXXXXX")
trap 'rm -rf -- "$stage" "$partial"' EXIT
# Fixed times, so the same build packs to the same bytes.
(cd "$stage" && cmake -E tar cf "$partial" --format=zip --mtime="2000-01-01 00:00:00 UTC" \
  "$folder_name")
chmod 644 "$partial"
mv -f -T "$partial" "$zip_path"
echo "$zip_path"
