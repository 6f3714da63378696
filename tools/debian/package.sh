#!/usr/bin/env bash
# Packs the demo and its recorder from a Linux build as a Debian package, as
# a Debian user installs it: the programs and the media in
# /usr/lib/vazizuvo-rezo/, the commands vazizuvo-rezo and
# vazizuvo-rezo-record in /usr/games/, a desktop entry, the icon in the
# hicolor theme, manual pages, the copyright and changelog, and Depends
# computed by dpkg-shlibdeps from the binaries.
#
#   tools/debian/package.sh [--target-debs DIR] BUILD_BIN_DIR ARCH OUT_DIR
#
# BUILD_BIN_DIR  a Linux build's bin folder: demo, demo-record and the media
#                that programs/demo.txt there names.
# ARCH           the Debian architecture the build is for (amd64, arm64):
#                the package's Architecture. When it is not the build
#                machine's, the binaries are stripped with ARCH's
#                <gnu-type>-strip, and dpkg-shlibdeps reads them and their
#                libraries with <gnu-type>-objdump (binutils-<gnu-type>).
# OUT_DIR        where vazizuvo-rezo_<version>_<ARCH>.deb goes (made when
#                missing); its path is printed. <version> is the top
#                CMakeLists.txt's project version with Debian revision -1.
# --target-debs DIR
#                a folder of ARCH's library packages (.deb files), for a
#                build whose libraries are not installed here (a cross
#                build against a sysroot unpacked from those packages): the
#                libraries the binaries need are looked up in them, with the
#                symbols and shlibs files they carry. A library folder alone
#                would not do: dpkg-shlibdeps names a library's package and
#                its lowest version from those files, which an unpacked
#                sysroot does not keep. Without the option, the libraries
#                and packages installed here are used.
#
# SOURCE_DATE_EPOCH (by default the last commit's time) fixes every time in
# the package, so the same build packs to the same bytes. The maintainer is
# DEBFULLNAME <DEBEMAIL> when both are set, else the last commit's author.
# Needs dpkg-dev, python3 and, for another ARCH, that ARCH's binutils.
set -euo pipefail

usage() { echo "usage: $0 [--target-debs DIR] BUILD_BIN_DIR ARCH OUT_DIR" >&2; exit 2; }
target_debs=
while [ $# -gt 0 ]; do
  case "$1" in
    --target-debs) [ $# -ge 2 ] || usage; target_debs=$(readlink -f "$2"); shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 3 ] || usage
bin=$(readlink -f "$1")
arch=$2
out_dir=$(readlink -m "$3")
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
name=vazizuvo-rezo

[ -f "$bin/programs/demo.txt" ] || { echo "package: $bin/programs/demo.txt is missing (build the programs first)" >&2; exit 1; }
[ -f "$bin/demo-record" ] || { echo "package: $bin/demo-record is missing (build the recorder first)" >&2; exit 1; }
if [ -n "$target_debs" ]; then
  compgen -G "$target_debs/*.deb" >/dev/null || { echo "package: no .deb file in $target_debs" >&2; exit 1; }
fi

upstream_version=$(sed -n 's/^project(vazizuvo VERSION \([0-9][0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$upstream_version" ] || { echo "package: no project VERSION in $source_dir/CMakeLists.txt" >&2; exit 1; }
version=$upstream_version-1
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct) ||
    { echo "package: no SOURCE_DATE_EPOCH given and no commit to take it from" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer="$DEBFULLNAME <$DEBEMAIL>"
else
  maintainer=$(git -C "$source_dir" log -1 --format='%an <%ae>')
fi

build_arch=$(dpkg --print-architecture)
if [ "$arch" = "$build_arch" ]; then
  strip=strip
else
  gnu_type=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) ||
    { echo "package: $arch is not an architecture dpkg knows" >&2; exit 1; }
  strip=$gnu_type-strip
  command -v "$strip" >/dev/null || { echo "package: $strip is missing (binutils-$gnu_type)" >&2; exit 1; }
fi

# The package's tree is made as debian/<name>/ of a stub source folder, so
# that dpkg-shlibdeps and dpkg-gencontrol find what they expect where they
# expect it.
umask 022
stage=$(mktemp -d)
partial=
trap 'rm -rf -- "$stage" ${partial:+"$partial"}' EXIT
root=$stage/debian/$name
lib=$root/usr/lib/$name
doc=$root/usr/share/doc/$name
mkdir -p "$lib" "$root/usr/games" "$root/usr/share/applications" "$root/usr/share/man/man6" \
  "$doc" "$root/DEBIAN"

# What lintian asks of a binary: no symbols, no debugging information, no
# compiler comment.
{ read -r program; mapfile -t media; } < "$bin/programs/demo.txt"
for binary in "$program" demo-record; do
  "$strip" --remove-section=.comment --remove-section=.note -o "$lib/$binary" "$bin/$binary"
  chmod 755 "$lib/$binary"
done
for file in "${media[@]}"; do
  install -m 644 "$bin/$file" "$lib/$file"
done
# The programs find their media beside their own file through
# /proc/self/exe, so the commands can be links to them; the recorder names
# its video after the command it was started as.
ln -s "../lib/$name/$program" "$root/usr/games/$name"
ln -s "../lib/$name/demo-record" "$root/usr/games/$name-record"

install -m 644 "$here/$name.desktop" "$root/usr/share/applications/$name.desktop"
python3 "$here/make_icons.py" "$root/usr/share/icons/hicolor" "$name"

date_text=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
for page in "$name" "$name-record"; do
  sed -e "s/@DATE@/$date_text/" -e "s/@VERSION@/$upstream_version/" "$here/$page.6" |
    gzip -9n > "$root/usr/share/man/man6/$page.6.gz"
done
install -m 644 "$here/copyright" "$doc/copyright"
install -D -m 644 "$here/lintian-overrides" "$root/usr/share/lintian/overrides/$name"

cat > "$stage/debian/changelog" <<EOF
$name ($version) bookworm; urgency=medium

  * The demo and its recorder packaged for Debian 12.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
gzip -9n < "$stage/debian/changelog" > "$doc/changelog.Debian.gz"

cat > "$stage/debian/control" <<EOF
Source: $name
Section: games
Priority: optional
Maintainer: $maintainer

Package: $name
Architecture: any
Depends: \${shlibs:Depends}
Suggests: ffmpeg
Description: small animated demo with music on a software renderer
 Vazizuvo Rezo shows a caption, then a swirl of golden stars over a pulsing
 green background and a night owl moving over a fading screen, to a
 chiptune of its own. Any key brings the end prompt, the next one the end;
 Alt+Enter steps through the display modes.
 .
 Every picture is drawn in software by a small runtime of its own (a 32-bit
 image store with table-driven alpha blending and code page 437 text) and
 handed to an OpenGL window; the music plays through OpenAL.
 .
 vazizuvo-rezo-record plays the demo without a window on a virtual clock
 and writes its frames as PNG pictures, a Y4M video or, with ffmpeg, an MP4
 video, and its sound as a WAV file.
EOF

# Depends from the libraries the binaries need: the target's packages, each
# unpacked whole (with its DEBIAN/ control files) beside the package's own
# tree, stand for the installed ones when given.
shlibdeps_options=()
if [ -n "$target_debs" ]; then
  mkdir -p "$stage/target"
  for deb in "$target_debs"/*.deb; do
    tree=$stage/target/$(basename "$deb" .deb)
    dpkg-deb -R "$deb" "$tree"
    shlibdeps_options+=("-S$tree")
  done
fi
(cd "$stage" && DEB_HOST_ARCH=$arch dpkg-shlibdeps "${shlibdeps_options[@]}" \
  -Tdebian/substvars "debian/$name/usr/lib/$name/$program" "debian/$name/usr/lib/$name/demo-record")
(cd "$stage" && DEB_HOST_ARCH=$arch dpkg-gencontrol -p"$name" -P"debian/$name" \
  -Tdebian/substvars -fdebian/files)

# What debsums and dpkg --verify check an installed file against.
(cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z |
  xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums"

# Every time in the package is the commit's.
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# Built beside its destination and renamed into place: a failed build
# leaves no half package under the final name, and a link planted there is
# replaced, never written through.
deb_path=$out_dir/${name}_${version}_$arch.deb
mkdir -p "$out_dir"
partial=$(mktemp "$deb_path.XXXXXX")
dpkg-deb --root-owner-group -Zxz --build "$root" "$partial" >/dev/null
chmod 644 "$partial"
mv -f -T "$partial" "$deb_path"
partial=
echo "$deb_path"
