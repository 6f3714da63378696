#!/usr/bin/env bash
# Regenerates the demo's media in assets/: the two pictures and the tune.
#   tools/media/make_media.sh [build folder]    (default: build)
# The generators are deterministic, so the PNG files and the WAV behind the MP3 come out
# the same on every run; the MP3 is encoded by lame (Debian package lame).
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
assets=$root/assets

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target make_pictures make_music -j2 >/dev/null

mkdir -p "$assets"
"$build/bin/make_pictures" "$assets"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make_music" "$work/vornak2.wav"
# 128 kbit/s constant rate keeps the file near 1.6 MB for the 98 s tune.
lame --quiet --noreplaygain -b 128 -q 2 "$work/vornak2.wav" "$assets/vornak2.mp3"

size=$(stat -c %s "$assets/vornak2.mp3")
if [ "$size" -ge $((2 * 1024 * 1024)) ]; then
  echo "vornak2.mp3 is $size bytes, over the 2 MB budget" >&2
  exit 1
fi
ls -l "$assets/zqhoh.png" "$assets/zqvari.png" "$assets/vornak2.mp3"
