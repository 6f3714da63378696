#!/usr/bin/env bash
# Regenerates the media in assets/: the demo's two pictures and tune, and the keyboard
# game's music loop and catch chime.
#   tools/media/make_media.sh [build folder]    (default: build)
# The generators are deterministic, so the PNG files, the chime and the WAV files behind
# the MP3 and the Ogg come out the same on every run; the MP3 is encoded by lame (Debian
# package lame), the Ogg by oggenc (Debian package vorbis-tools).
set -euo pipefail
root=$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)
build=$(readlink -f "${1:-$root/build}")
assets=$root/assets

# The generators are tools of the whole build, which ./run demo leaves out.
cmake -S "$root" -B "$build" -DRUNTIME_TESTS=ON >/dev/null
cmake --build "$build" --target make_pictures make_music make_game_sounds -j2 >/dev/null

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

"$build/bin/make_game_sounds" "$work/starcatch.wav" "$assets/chime.wav"
# Quality 3 keeps the 12.8 s loop near 180 kB. oggenc marks the exact length, so the
# decoded loop has as many frames as the rendered one and still meets its start seamlessly.
# The stream's serial number is fixed: oggenc picks a random one otherwise, and the file
# would change on every run.
oggenc --quiet -q 3 --serial 1 -o "$assets/starcatch.ogg" "$work/starcatch.wav"

size=$(stat -c %s "$assets/starcatch.ogg")
if [ "$size" -ge $((250 * 1024)) ]; then
  echo "starcatch.ogg is $size bytes, over the 250 kB budget" >&2
  exit 1
fi
ls -l "$assets/zqhoh.png" "$assets/zqvari.png" "$assets/vornak2.mp3" "$assets/starcatch.ogg" "$assets/chime.wav"
