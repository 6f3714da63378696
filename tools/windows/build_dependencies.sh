#!/usr/bin/env bash
# Builds the libraries the Windows program links, from Debian's source
# packages, with MinGW-w64, into a cache folder. The prefix's path is the last
# line printed on stdout; everything else goes to stderr.
#
#   tools/windows/build_dependencies.sh           build unless cached, print the prefix
#   tools/windows/build_dependencies.sh --where   print the prefix's path, build nothing
#   tools/windows/build_dependencies.sh --lock    print sources.lock for the versions it
#                                                 names, read from the signed indexes
#
# The prefix is keyed by sources.lock (versions and SHA-256 of every source
# file), this script, the shared tools/debian_sources.sh, the toolchain file
# and the compilers' package versions: a change to any of them builds a new
# prefix. It is built in a temporary folder and renamed into place, so an
# interrupted build leaves no prefix.
#
# Linking: OpenAL Soft and libmpg123 are LGPL and come as DLLs, so a user can
# replace them; everything else is a static library.
set -euo pipefail

here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
root=$(cd "$here/../.." && pwd)
lock=$here/sources.lock
toolchain=$root/cmake/toolchain-windows-x86_64.cmake
host=x86_64-w64-mingw32
cache=${VAZIZUVO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vazizuvo}
# The release whose archive also serves OpenAL Soft: the stable release's
# 1.19 sources are not all served, and 1.24 builds as a Windows DLL as shipped.
extra_suite=trixie

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools nasm wine wine64 dpkg-dev cmake make xz-utils
)

log_tag="windows deps"
# shellcheck source=../debian_sources.sh
. "$root/tools/debian_sources.sh"

cache_key() {
  {
    sha256sum "$here/build_dependencies.sh" "$root/tools/debian_sources.sh" "$lock" "$toolchain" |
      cut -d' ' -f1
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
      gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 nasm cmake
  } | sha256sum | cut -c1-16
}

# ---------------------------------------------------------------------------
# Sources

# Lock lines: package version file sha256 (comments and blank lines skipped).
lock_lines() { grep -v '^[[:space:]]*\(#\|$\)' "$lock"; }

sources_tag=windows

# Lock lines for the versions sources.lock names, from the signed indexes:
# the files needed are the .dsc and the files it lists, or, where the archive
# serves no .dsc (OpenAL Soft), the upstream tarball alone.
print_lock() {
  local work package version
  work=$(mktemp -d "${TMPDIR:-/tmp}/windows-sources.XXXXXX")
  cleanup_paths+=("$work")
  prepare_apt "$work"
  while read -r package version; do
    if grep -q "^$package $version [^ ]*\.dsc " "$lock"; then
      index_hashes "$work" "$package" "$version" | grep -v '\.asc ' | sed "s/^/$package $version /"
    else
      index_hashes "$work" "$package" "$version" | grep '\.orig\.tar\.[a-z0-9]* ' | grep -v '\.asc ' |
        sed "s/^/$package $version /"
    fi
  done < <(lock_lines | awk '{print $1, $2}' | sort -u)
}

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
  local cm=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -g" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g")
  # The two DLLs carry their own copies of libgcc, libstdc++ and winpthreads,
  # so they need no further DLL beside them.
  local dll_ldflags="-static"
  mkdir -p "$src" "$out/include" "$out/lib" "$out/bin" "$out/share/licenses"

  cmake_build() {  # cmake_build NAME SOURCE_DIR options...
    local name=$1 dir=$2; shift 2
    log "building $name"
    nice -n 19 cmake -S "$dir" -B "$work/build-$name" "${cm[@]}" "$@" >"$work/$name.log" 2>&1 ||
      { tail -30 "$work/$name.log" >&2; die "$name: configure failed"; }
    nice -n 19 cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 ||
      { tail -30 "$work/$name.log" >&2; die "$name: build failed"; }
    DESTDIR=$destdir cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
      { tail -30 "$work/$name.log" >&2; die "$name: install failed"; }
  }

  local t0=$SECONDS
  unpack freeglut "$src/freeglut"
  cmake_build freeglut "$src/freeglut" -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
    -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF
  install_licences "$out" freeglut "$src/freeglut" COPYING debian/copyright

  unpack glew "$src/glew"
  cmake_build glew "$src/glew/build/cmake" -DBUILD_SHARED_LIBS=OFF -DBUILD_UTILS=OFF
  install_licences "$out" glew "$src/glew" LICENSE.txt debian/copyright

  unpack libjpeg-turbo "$src/libjpeg-turbo"
  cmake_build libjpeg-turbo "$src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=1 -DCMAKE_INSTALL_DOCDIR=share/doc/libjpeg-turbo
  install_licences "$out" libjpeg-turbo "$src/libjpeg-turbo" LICENSE.md README.ijg debian/copyright

  unpack highway "$src/highway"
  cmake_build highway "$src/highway" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_INSTALL=ON
  install_licences "$out" highway "$src/highway" LICENSE debian/copyright

  unpack openal-soft "$src/openal-soft"
  cmake_build openal-soft "$src/openal-soft" -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF \
    -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_REQUIRE_WINMM=ON -DALSOFT_REQUIRE_DSOUND=ON \
    -DALSOFT_REQUIRE_WASAPI=ON -DALSOFT_BACKEND_WAVE=ON -DALSOFT_INSTALL_CONFIG=OFF \
    -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
    -DALSOFT_UPDATE_BUILD_VERSION=OFF -DCMAKE_SHARED_LINKER_FLAGS="$dll_ldflags"
  install_licences "$out" openal-soft "$src/openal-soft" COPYING BSD-3Clause LICENSE-pffft

  unpack speexdsp "$src/speexdsp"
  log "building speexdsp"
  mkdir -p "$work/build-speexdsp"
  (cd "$work/build-speexdsp" &&
    nice -n 19 "$src/speexdsp/configure" --host=$host --prefix="$prefix" --enable-static \
      --disable-shared --disable-examples CFLAGS="-O2 -g" &&
    nice -n 19 make -j$jobs && make install DESTDIR="$destdir") >"$work/speexdsp.log" 2>&1 ||
    { tail -30 "$work/speexdsp.log" >&2; die "speexdsp: build failed"; }
  install_licences "$out" speexdsp "$src/speexdsp" COPYING debian/copyright

  # Only the decoding library: no player, no output library, no modules.
  unpack mpg123 "$src/mpg123"
  log "building mpg123"
  mkdir -p "$work/build-mpg123" "$out/lib/pkgconfig"
  (cd "$work/build-mpg123" &&
    nice -n 19 "$src/mpg123/configure" --host=$host --prefix="$prefix" --enable-shared \
      --disable-static --enable-modules=no --with-audio=dummy --enable-network=no \
      CFLAGS="-O2 -g" LDFLAGS="-static-libgcc" &&
    nice -n 19 make -j$jobs src/libmpg123/libmpg123.la libmpg123.pc &&
    ./libtool --mode=install install -c src/libmpg123/libmpg123.la "$out/lib" &&
    cp src/libmpg123/mpg123.h "$src/mpg123/src/libmpg123/fmt123.h" "$out/include/" &&
    cp libmpg123.pc "$out/lib/pkgconfig/") >"$work/mpg123.log" 2>&1 ||
    { tail -30 "$work/mpg123.log" >&2; die "mpg123: build failed"; }
  install_licences "$out" mpg123 "$src/mpg123" COPYING debian/copyright

  # LodePNG: Debian's library is lodepng.cpp compiled alone.
  unpack lodepng "$src/lodepng"
  log "building lodepng"
  (cd "$src/lodepng" && nice -n 19 $host-g++-posix -O2 -g -c lodepng.cpp -o lodepng.o &&
    $host-ar rcs "$out/lib/liblodepng.a" lodepng.o && cp lodepng.h "$out/include/") \
    >"$work/lodepng.log" 2>&1 || { tail -30 "$work/lodepng.log" >&2; die "lodepng: build failed"; }
  install_licences "$out" lodepng "$src/lodepng" LICENSE debian/copyright

  # stb: Debian's Makefile builds every implementation into one library and
  # installs the headers under include/stb/, as on Linux.
  unpack libstb "$src/libstb"
  log "building stb"
  nice -n 19 make -C "$src/libstb" -j$jobs CC=$host-gcc-posix AR=$host-ar CFLAGS="-O2 -g -fwrapv" \
    PREFIX="$prefix" DESTDIR="$destdir" LIBDIR=lib MULTIARCH= libstb.a install-static install-header \
    >"$work/libstb.log" 2>&1 || { tail -30 "$work/libstb.log" >&2; die "stb: build failed"; }
  install_licences "$out" libstb "$src/libstb" LICENSE debian/copyright

  # libjpeg-turbo's command-line tools are not needed; the DLLs ship
  # without their debugging sections.
  rm -f "$out"/bin/*.exe
  $host-strip --strip-debug "$out"/bin/*.dll
  log "built in $((SECONDS - t0)) s"
}

# The finished prefix must name no staging path and hold exactly the two
# DLLs that are meant to be replaceable.
check_prefix() {  # check_prefix STAGED_PREFIX WORK
  local out=$1 work=$2 dll
  if grep -rlI -- "$work" "$out" >&2; then die "files above name the staging folder"; fi
  for dll in OpenAL32.dll libmpg123-0.dll; do
    [ -f "$out/bin/$dll" ] || die "missing bin/$dll"
    if $host-objdump -p "$out/bin/$dll" | grep -i 'DLL Name' | grep -iE 'libgcc|libstdc|winpthread' >&2; then
      die "$dll needs a compiler runtime DLL"
    fi
  done
}

main() {
  case "${1:-}" in
    --where) echo "$cache/win64-$(cache_key)"; return 0 ;;
    --lock) print_lock; return 0 ;;
    "") ;;
    *) die "usage: $0 [--where | --lock]" ;;
  esac
  ensure_packages "${PACKAGES[@]}"
  local key prefix work
  key=$(cache_key)
  prefix=$cache/win64-$key
  if [ -d "$prefix" ]; then
    log "cached: $prefix"
    echo "$prefix"
    return 0
  fi
  mkdir -p "$cache"
  # One builder at a time; what a killed builder left is removed by the next.
  exec 9>"$cache/.lock"
  flock 9
  if [ -d "$prefix" ]; then
    log "built meanwhile: $prefix"
    echo "$prefix"
    return 0
  fi
  rm -rf "$cache"/.building-*
  fetch_sources
  work=$(mktemp -d "$cache/.building-$key.XXXXXX")
  cleanup_paths+=("$work")
  build_all "$prefix" "$work"
  check_prefix "$work/stage$prefix" "$work"
  echo "$key" >"$work/stage$prefix/KEY"
  # The rename is the commit point: either the whole prefix or none.
  mv -T "$work/stage$prefix" "$prefix"
  log "ready: $prefix"
  echo "$prefix"
}

main "$@"
