# What the cross builds' dependency scripts share: their messages, their
# clean-up, the build machine's packages, the licence texts, and Debian's
# source packages for their libraries, fetched through a private apt folder
# and checked against the archive's signed indexes and
# tools/windows/sources.lock. Sourced by tools/windows/build_dependencies.sh
# and tools/web/build_dependencies.sh, which share the checked files in
# $cache/sources. Both scripts' cache keys hash this file: a change here
# builds new prefixes.
#
# The sourcing script defines:
#   log_tag        the word its messages start with
#   lock_lines     the lock lines it builds from: package version file sha256
#   cache          the cache folder
#   extra_suite    a suite whose sources are wanted beside the stable
#                  release's own, or empty
#   sources_tag    a word naming its temporary folders
#
# Sourcing defines log and die (messages to stderr; die ends the script) and
# cleanup_paths, an array of folders removed however the script ends.

log() { echo "[$log_tag] $*" >&2; }
die() { log "error: $*"; exit 1; }

cleanup_paths=()
remove_cleanup_paths() {
  local path
  for path in "${cleanup_paths[@]}"; do rm -rf -- "$path"; done
}
trap remove_cleanup_paths EXIT

# Installs whichever of PACKAGES are missing when running as root; otherwise
# names them and stops.
ensure_packages() {  # ensure_packages PACKAGES...
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -eq 0 ] || die "missing packages; install them with: sudo apt-get install -y ${missing[*]}"
  log "installing: ${missing[*]}"
  apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# Copies a library's licence texts into PREFIX/share/licenses/PACKAGE; the
# FILES that SOURCE_DIR lacks are skipped, but at least one must be there.
install_licences() {  # install_licences PREFIX PACKAGE SOURCE_DIR FILES...
  local prefix=$1 package=$2 dir=$3 file; shift 3
  mkdir -p "$prefix/share/licenses/$package"
  for file in "$@"; do
    [ -f "$dir/$file" ] && cp "$dir/$file" "$prefix/share/licenses/$package/$(basename "$file")"
  done
  [ -n "$(ls "$prefix/share/licenses/$package")" ] || die "$package: no licence text found"
}

# The deb-src twin of every deb entry this system has, with the extra suite
# beside the stable release's own suite. No archive is named here: the
# entries are the system's own.
write_source_entries() {  # write_source_entries FOLDER
  local folder=$1 codename file
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v codename="$codename" -v extra="$extra_suite" '
      function flush() {
        if (stanza != "" && is_deb) print stanza "\n"
        stanza = ""; is_deb = 0
      }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ {
        for (i = 2; i <= NF; i++) if ($i == "deb") is_deb = 1
        $0 = "Types: deb-src"
      }
      /^Suites:/ && extra != "" {
        for (i = 2; i <= NF; i++) if ($i == codename) { $0 = $0 " " extra; break }
      }
      { stanza = stanza (stanza == "" ? "" : "\n") $0 }
      END { flush() }
    ' "$file" >"$folder/$(basename "$file")"
  done
  if [ -f /etc/apt/sources.list ]; then
    awk -v codename="$codename" -v extra="$extra_suite" '
      $1 == "deb" {
        $1 = "deb-src"; print
        if (extra != "")
          for (i = 2; i <= NF; i++) if ($i == codename) { $i = extra; print; break }
      }
    ' /etc/apt/sources.list >"$folder/system.list"
  fi
  cat "$folder"/* 2>/dev/null | grep -q 'deb-src' || die "this system has no deb entry to make a deb-src entry from"
}

# apt with the deb-src entries and its lists in a private folder: the
# system's entries, lists and lock stay untouched, and the folder goes when
# the script ends, whatever step failed. apt still checks every index
# against the archive's signed Release file.
apt_private() {  # apt_private FOLDER apt-get-arguments...
  local folder=$1; shift
  apt-get -q \
    -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$folder/entries" \
    -o Dir::State::Lists="$folder/lists" -o Dir::Cache="$folder/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

prepare_apt() {  # prepare_apt FOLDER
  local folder=$1
  mkdir -p "$folder/entries" "$folder/lists/partial" "$folder/cache/archives/partial"
  write_source_entries "$folder/entries"
  log "reading the source indexes"
  apt_private "$folder" update >&2 || die "apt-get update of the deb-src entries failed"
}

# The SHA-256 of each file of PACKAGE at VERSION, as the signed indexes give
# them: lines "file sha256".
index_hashes() {  # index_hashes FOLDER PACKAGE VERSION
  local folder=$1 package=$2 version=$3 list
  for list in "$folder"/lists/*_Sources*; do
    /usr/lib/apt/apt-helper cat-file "$list"
  done | awk -v package="$package" -v version="$version" '
    function flush() {
      if (name == package && ver == version) printf "%s", files
      name = ""; ver = ""; files = ""; in_sums = 0
    }
    /^$/ { flush(); next }
    /^Package:/ { name = $2 }
    /^Version:/ { ver = $2 }
    /^[^ ]/ { in_sums = ($1 == "Checksums-Sha256:"); next }
    in_sums { files = files $3 " " $1 "\n" }
    END { flush() }
  ' | sort -u
}

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# Every lock file in the cache's sources folder with the lock's SHA-256.
# Files are only moved there after both checks below, so a file with the
# lock's SHA-256 needs no deb-src entry on a later run, whichever build
# fetched it.
sources_cached() {
  local package version file sum
  while read -r package version file sum; do
    [ -f "$cache/sources/$file" ] && [ ! -L "$cache/sources/$file" ] &&
      [ "$(sha256_of "$cache/sources/$file")" = "$sum" ] || return 1
  done < <(lock_lines)
}

fetch_sources() {
  sources_cached && return 0
  local work package version file sum indexed
  work=$(mktemp -d "${TMPDIR:-/tmp}/$sources_tag-sources.XXXXXX")
  cleanup_paths+=("$work")
  prepare_apt "$work"
  mkdir -p "$work/download" "$cache/sources"
  while read -r package version; do
    log "fetching $package $version"
    # apt-get source fails when any one file is not served (the archive does
    # not serve every signature or Debian diff): the files on disk are
    # checked below instead of its exit status.
    (cd "$work/download" && apt_private "$work" source --download-only "$package=$version" >&2) ||
      log "apt-get source $package=$version reported missing files"
  done < <(lock_lines | awk '{print $1, $2}' | sort -u)
  while read -r package version file sum; do
    [ -f "$work/download/$file" ] || die "$file was not downloaded"
    indexed=$(index_hashes "$work" "$package" "$version" | awk -v f="$file" '$1 == f {print $2}')
    [ -n "$indexed" ] || die "$file is not in the signed index for $package $version"
    [ "$indexed" = "$sum" ] || die "$file: the signed index says $indexed, sources.lock says $sum"
    [ "$(sha256_of "$work/download/$file")" = "$sum" ] || die "$file: SHA-256 differs from the signed index"
    # mv replaces a link planted at the destination rather than writing through it.
    mv -f "$work/download/$file" "$cache/sources/$file"
  done < <(lock_lines)
  log "every source file matches the signed indexes"
}

# Unpacks PACKAGE into DIR: through its .dsc with Debian's patches applied
# when the lock has one, else from its upstream tarball.
unpack() {  # unpack PACKAGE DIR
  local package=$1 dir=$2 dsc orig
  dsc=$(lock_lines | awk -v p="$package" '$1 == p && $3 ~ /\.dsc$/ {print $3}')
  if [ -n "$dsc" ]; then
    dpkg-source --no-check -x "$cache/sources/$dsc" "$dir" >/dev/null ||
      die "$package: dpkg-source could not unpack $dsc"
  else
    orig=$(lock_lines | awk -v p="$package" '$1 == p && $3 ~ /\.orig\.tar\./ {print $3}')
    [ -n "$orig" ] || die "sources.lock has neither a .dsc nor an upstream tarball for $package"
    mkdir -p "$dir"
    tar -xf "$cache/sources/$orig" -C "$dir" --strip-components=1
  fi
}
