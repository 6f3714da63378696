#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's source packages,
# with Debian's Emscripten, into a cache folder. The prefix's path is the last
# line printed on stdout; everything else goes to stderr.
#
#   tools/web/build_dependencies.sh           build unless cached, print the prefix
#   tools/web/build_dependencies.sh --where   print the prefix's path, build nothing
#
# The sources are the ones pinned in tools/windows/sources.lock: one list of
# versions and SHA-256 for every build made from Debian's sources. The prefix
# is keyed by the lock lines of the packages built here, this script, the
# shared tools/debian_sources.sh and the toolchain (emcc --version and the
# packages behind it): a change to any of them builds a new prefix. It is built in a temporary folder and renamed into
# place, so an interrupted build leaves no prefix.
#
# Everything is a static library compiled with -pthread: wasm-ld refuses to
# put an object built without atomics into a program with shared memory.
# OpenAL, GL, GLUT and html5.h come with Emscripten and are not built here.
set -euo pipefail

here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
root=$(cd "$here/../.." && pwd)
lock=$root/tools/windows/sources.lock
cache=${VAZIZUVO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vazizuvo}

# The source packages this build takes from the lock.
WEB_SOURCES=(speexdsp mpg123 libjpeg-turbo highway libstb lodepng)

PACKAGES=(emscripten dpkg-dev cmake make xz-utils bzip2)
# The packages whose versions make up the toolchain beside emcc's own.
TOOLCHAIN_PACKAGES=(emscripten clang-14 lld-14 llvm-14 binaryen cmake)

# Debian's emcc finds Debian's JavaScript modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs

log_tag="web deps"
# shellcheck source=../debian_sources.sh
. "$root/tools/debian_sources.sh"

cache_key() {
  local version
  # Read whole, then cut: a reader that stops after the first line could
  # end emcc by SIGPIPE, and pipefail would count that as a failure.
  version=$(emcc --version 2>/dev/null) ||
    die "emcc --version failed (is the emscripten package installed?)"
  version=${version%%$'\n'*}
  [ -n "$version" ] || die "emcc --version printed nothing"
  {
    sha256sum "$here/build_dependencies.sh" "$root/tools/debian_sources.sh" | cut -d' ' -f1
    lock_lines
    echo "$version"
    dpkg-query -W -f='${Package} ${Version}\n' "${TOOLCHAIN_PACKAGES[@]}" 2>/dev/null || true
  } | sha256sum | cut -c1-16
}

# ---------------------------------------------------------------------------
# Sources

# Lock lines of the packages built here: package version file sha256.
lock_lines() {
  grep -v '^[[:space:]]*\(#\|$\)' "$lock" |
    awk -v list="${WEB_SOURCES[*]}" '
      BEGIN { n = split(list, names, " "); for (i = 1; i <= n; i++) wanted[names[i]] = 1 }
      $1 in wanted
    '
}

# No suite beyond the stable release's own is needed here.
extra_suite=
sources_tag=web

# ---------------------------------------------------------------------------
# Building

# Every library is configured for the final prefix and installed into the
# staging copy of it (DESTDIR), so paths written into .pc and CMake files
# name the final place.
build_all() {  # build_all FINAL_PREFIX WORK
  local prefix=$1 work=$2
  local stage=$work/stage src=$work/src
  local destdir=$stage
  local out=$stage$prefix
  local jobs=2
  local cflags="-O2 -pthread"
  local cm=(-DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2" -DCMAKE_CXX_FLAGS_RELEASE="-O2"
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_CXX_FLAGS="-pthread")
  mkdir -p "$src" "$out/include" "$out/lib/pkgconfig" "$out/share/licenses"

  # Each step's output goes to its log; on failure the log's end is shown.
  step() {  # step NAME command...
    local name=$1; shift
    "$@" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log" >&2; die "$name: '$*' failed (log above)"; }
  }

  cmake_build() {  # cmake_build NAME SOURCE_DIR options...
    local name=$1 dir=$2; shift 2
    log "building $name"
    step "$name" nice -n 19 emcmake cmake -S "$dir" -B "$work/build-$name" "${cm[@]}" "$@"
    step "$name" nice -n 19 cmake --build "$work/build-$name" -j"$jobs"
    step "$name" env DESTDIR="$destdir" cmake --install "$work/build-$name"
  }

  local t0=$SECONDS t

  # Configured as a cross build: otherwise configure runs its test programs,
  # which the machine's node cannot run. The SSE and NEON paths are x86 and
  # ARM code; the resampler's plain C is what wasm runs.
  t=$SECONDS
  unpack speexdsp "$src/speexdsp"
  log "building speexdsp"
  mkdir -p "$work/build-speexdsp"
  (cd "$work/build-speexdsp" &&
    step speexdsp nice -n 19 emconfigure "$src/speexdsp/configure" \
      --host=wasm32-unknown-emscripten --prefix="$prefix" \
      --enable-static --disable-shared --disable-examples --disable-sse --disable-neon \
      CFLAGS="$cflags" &&
    step speexdsp nice -n 19 emmake make -j$jobs &&
    step speexdsp make install DESTDIR="$destdir")
  install_licences "$out" speexdsp "$src/speexdsp" COPYING debian/copyright
  log "speexdsp: $((SECONDS - t)) s"

  # Only the decoding library, with the portable C decoder. Its config.sub
  # does not know Emscripten's own triplet; wasm32-unknown-none selects the
  # same code.
  t=$SECONDS
  unpack mpg123 "$src/mpg123"
  log "building mpg123"
  mkdir -p "$work/build-mpg123"
  (cd "$work/build-mpg123" &&
    step mpg123 nice -n 19 emconfigure "$src/mpg123/configure" --host=wasm32-unknown-none \
      --prefix="$prefix" --enable-static --disable-shared --with-cpu=generic_fpu \
      --enable-modules=no --with-audio=dummy --enable-network=no CFLAGS="$cflags" &&
    step mpg123 nice -n 19 emmake make -j$jobs src/libmpg123/libmpg123.la libmpg123.pc &&
    step mpg123 ./libtool --mode=install install -c src/libmpg123/libmpg123.la "$out/lib" &&
    step mpg123 cp src/libmpg123/mpg123.h "$src/mpg123/src/libmpg123/fmt123.h" "$out/include/" &&
    step mpg123 cp libmpg123.pc "$out/lib/pkgconfig/")
  install_licences "$out" mpg123 "$src/mpg123" COPYING debian/copyright
  log "mpg123: $((SECONDS - t)) s"

  # CMake's size checks run through emcc and come out wrong (sizeof(size_t)
  # as 9), so the sizes are given; wasm has no SIMD code in this release.
  # Its own install-folder script resolves a relative library folder against
  # the build's working folder under Emscripten's toolchain, so the folder
  # is given whole.
  t=$SECONDS
  unpack libjpeg-turbo "$src/libjpeg-turbo"
  cmake_build libjpeg-turbo "$src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 \
    -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 -DCMAKE_INSTALL_DOCDIR=share/doc/libjpeg-turbo \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
  install_licences "$out" libjpeg-turbo "$src/libjpeg-turbo" LICENSE.md README.ijg debian/copyright
  log "libjpeg-turbo: $((SECONDS - t)) s"

  # The library reports the targets it was compiled for as the supported
  # ones: built without -msimd128 it would leave the program's WASM code
  # unchosen by dynamic dispatch.
  t=$SECONDS
  unpack highway "$src/highway"
  cmake_build highway "$src/highway" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON \
    -DCMAKE_CXX_FLAGS="-pthread -msimd128" -DCMAKE_C_FLAGS="-pthread -msimd128"
  install_licences "$out" highway "$src/highway" LICENSE debian/copyright
  log "highway: $((SECONDS - t)) s"

  # LodePNG: Debian's library is lodepng.cpp compiled alone.
  t=$SECONDS
  unpack lodepng "$src/lodepng"
  log "building lodepng"
  (cd "$src/lodepng" &&
    step lodepng nice -n 19 em++ $cflags -c lodepng.cpp -o lodepng.o &&
    step lodepng emar rcs "$out/lib/liblodepng.a" lodepng.o &&
    step lodepng cp lodepng.h "$out/include/")
  install_licences "$out" lodepng "$src/lodepng" LICENSE debian/copyright
  log "lodepng: $((SECONDS - t)) s"

  # stb: Debian's Makefile copies each header to a .c compiled with its
  # implementation define, into one library, and installs the headers under
  # include/stb/, as on Linux and Windows. stb_dxt.h calls memcpy without
  # including <string.h>, leaving that to its includer; emcc rightly refuses
  # the implicit declaration, whose guessed type would break the call in wasm.
  t=$SECONDS
  unpack libstb "$src/libstb"
  log "building stb"
  step libstb nice -n 19 make -C "$src/libstb" -j$jobs CC=emcc AR=emar \
    CFLAGS="$cflags -fwrapv -include string.h" \
    PREFIX="$prefix" DESTDIR="$destdir" LIBDIR=lib MULTIARCH= libstb.a install-static install-header
  install_licences "$out" libstb "$src/libstb" LICENSE debian/copyright
  log "stb: $((SECONDS - t)) s"

  # libjpeg-turbo's command-line programs are not needed in a browser.
  rm -rf "$out/bin"
  log "built in $((SECONDS - t0)) s"
}

# The finished prefix must name no staging path, and every library must link
# into a threaded program: that is where an object built without atomics, or
# for the build machine, shows.
check_prefix() {  # check_prefix STAGED_PREFIX WORK
  local out=$1 work=$2 library
  if grep -rlI -- "$work" "$out" >&2; then die "files above name the staging folder"; fi
  for library in speexdsp mpg123 jpeg hwy lodepng stb; do
    [ -f "$out/lib/lib$library.a" ] || die "missing lib/lib$library.a"
  done
  mkdir -p "$work/check"
  cat >"$work/check/check.cpp" <<'EOF'
#include <cstdio>
extern "C" {
#include <jpeglib.h>
#include <mpg123.h>
#include <speex/speex_resampler.h>
#include <stb/stb_image.h>
}
#include <hwy/targets.h>
#include <lodepng.h>

int main() {
  jpeg_error_mgr jerr;
  jpeg_std_error(&jerr);
  int err = 0;
  SpeexResamplerState* resampler = speex_resampler_init(2, 48000, 44100, 5, &err);
  speex_resampler_destroy(resampler);
  mpg123_handle* handle = mpg123_new(nullptr, &err);
  mpg123_delete(handle);
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load_from_memory(nullptr, 0, &w, &h, &n, 4);
  unsigned char* png = nullptr;
  unsigned pw = 0, ph = 0;
  unsigned png_error = lodepng_decode32(&png, &pw, &ph, nullptr, 0);
  std::printf("%p %u %lld\n", static_cast<void*>(pixels), png_error,
              static_cast<long long>(hwy::SupportedTargets()));
  return 0;
}
EOF
  (cd "$work/check" &&
    step check em++ -std=c++20 -O2 -pthread -I"$out/include" check.cpp -o check.js \
      -L"$out/lib" -lstb -llodepng -lhwy -lmpg123 -lspeexdsp -ljpeg) ||
    die "the libraries do not link into a threaded program"
}

main() {
  case "${1:-}" in
    --where) echo "$cache/web-$(cache_key)"; return 0 ;;
    "") ;;
    *) die "usage: $0 [--where]" ;;
  esac
  ensure_packages "${PACKAGES[@]}"
  local key prefix work
  key=$(cache_key)
  prefix=$cache/web-$key
  # A link in the prefix's place was not made here: neither trusted nor replaced.
  [ ! -L "$prefix" ] || die "$prefix is a symbolic link; remove it to rebuild"
  if [ -d "$prefix" ]; then
    log "cached: $prefix"
    echo "$prefix"
    return 0
  fi
  mkdir -p "$cache"
  # One builder at a time, this one or the Windows one (they share the lock
  # and the sources); what a killed builder left is removed by the next.
  [ ! -L "$cache/.lock" ] || die "$cache/.lock is a symbolic link"
  exec 9>>"$cache/.lock"
  flock 9
  if [ -d "$prefix" ] && [ ! -L "$prefix" ]; then
    log "built meanwhile: $prefix"
    echo "$prefix"
    return 0
  fi
  rm -rf "$cache"/.building-*
  fetch_sources
  work=$(mktemp -d "$cache/.building-web-$key.XXXXXX")
  cleanup_paths+=("$work")
  build_all "$prefix" "$work"
  check_prefix "$work/stage$prefix" "$work"
  echo "$key" >"$work/stage$prefix/KEY"
  # The rename is the commit point: either the whole prefix or none.
  [ ! -L "$prefix" ] || die "$prefix became a symbolic link during the build"
  mv -T "$work/stage$prefix" "$prefix"
  log "ready: $prefix"
  echo "$prefix"
}

main "$@"
