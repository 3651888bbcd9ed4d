#!/usr/bin/env bash
# Builds every library the Windows build of Karom links, for x86_64-w64-mingw32, from Debian's own source
# packages of the versions installed on this machine, static, into a prefix under ~/.cache/karom/.
# The prefix is named by a key of those versions and of this script and the toolchain file, so a second
# run only checks that the prefix is complete, and a change of either builds a new one.
# The sources come through apt-get source with a private apt configuration (its own lists and cache,
# deb-src entries for the archives this machine uses); apt checks the archive's signatures and hashes.
# The last line printed is the prefix.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
REPO=$PWD
HOST=x86_64-w64-mingw32
TOOLCHAIN=$REPO/cmake/mingw-w64-x86_64.cmake
JOBS=${KAROM_JOBS:-2}
CACHE=${KAROM_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/karom}

# Source package, the installed binary package that fixes its version, in build order.
LIBRARIES=(
  zlib:zlib1g-dev
  libpng1.6:libpng-dev
  libjpeg-turbo:libjpeg62-turbo-dev
  libogg:libogg-dev
  libvorbis:libvorbis-dev
  flac:libflac-dev
  opus:libopus-dev
  mpg123:libmpg123-dev
  lame:libmp3lame0
  libsndfile:libsndfile1-dev
  libsdl2:libsdl2-dev
  googletest:libgtest-dev
  enet:libenet-dev
)

log() { echo "windows-deps: $*" >&2; }
die() { log "$*"; exit 1; }

installed_version() {
  local source=$1 binary=$2 found
  found=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$binary" 2>/dev/null) ||
    die "$binary is not installed (scripts/setup.sh installs it)"
  [ "${found%% *}" = "$source" ] || die "$binary comes from ${found%% *}, not $source"
  echo "${found#* }"
}

archive_versions() {
  apt-cache "${APT_OPTIONS[@]}" showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p'
}

# The versions worth taking, best first: the installed one when the archive offers its source, then the
# archive's of the same upstream version (a security update may have replaced it), newest first.
candidate_versions() {
  local source=$1 installed candidates
  installed=$(installed_version "$@")
  candidates=$(archive_versions "$source")
  grep -xF -- "$installed" <<<"$candidates" || true
  grep -F -- "${installed%-*}-" <<<"$candidates" | grep -vxF -- "$installed" | sort -rV || true
}

source_dir() { echo "$CACHE/sources/${1}_${2#*:}"; }

# apt-get source checks every file against the archive's signed index. Some mirrors lack the upstream
# author's signature of the original tarball (the .asc beside it): the tarball itself, already checked
# against the index by apt, is then unpacked without that extra signature.
fetch_and_unpack() {
  local source=$1 version=$2 dsc missing
  apt-get -q "${APT_OPTIONS[@]}" source --only-source "$source=$version" >&2 && return
  find . -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
  apt-get -q "${APT_OPTIONS[@]}" source --only-source --download-only "$source=$version" >&2 || true
  dsc=$(ls ./*.dsc 2>/dev/null | head -n1)
  [ -n "$dsc" ] || return 1
  missing=$(awk '/^Files:/{f=1;next} /^[^ ]/{f=0} f{print $3}' "$dsc" | while read -r file; do
    [ -f "$file" ] || echo "$file"; done)
  [ -n "$missing" ] && ! grep -qv '\.asc$' <<<"$missing" || return 1
  log "$source $version: the mirror lacks $missing; unpacking without it"
  grep -vF -- "$missing" "$dsc" >"$dsc.unsigned-upstream"
  mv "$dsc.unsigned-upstream" "$dsc"
  dpkg-source -x "$dsc" >&2
}

# Prints the version whose source is unpacked in the cache, fetching the best one that the archive
# actually serves when none is.
resolve_source() {
  local source=$1 candidates version dir
  candidates=$(candidate_versions "$@")
  [ -n "$candidates" ] || die "the archive offers no source of $source of the installed version"
  for version in $candidates $(cat "$CACHE/sources/$source.fallback" 2>/dev/null); do
    [ -f "$(source_dir "$source" "$version")/.unpacked" ] && { echo "$version"; return; }
  done
  for version in $candidates; do
    dir=$(source_dir "$source" "$version")
    rm -rf "$dir" && mkdir -p "$dir"
    if (cd "$dir" && fetch_and_unpack "$source" "$version"); then
      touch "$dir/.unpacked"
      echo "$version"
      return
    fi
    rm -rf "$dir"
    log "apt-get source $source=$version failed; trying the next version"
  done
  fetch_next_release_upstream "$source"
}

# Some mirrors serve no complete source package of a library in this release. The original tarball of
# the version the next Debian release ships is then taken from the same archive (apt checks it against
# that release's signed index), without Debian's patches, and the log says so.
FALLBACK_SUITE=${KAROM_FALLBACK_SUITE:-trixie}
FALLBACK_ROOT=$CACHE/apt-$FALLBACK_SUITE
FALLBACK_OPTIONS=(
  -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$FALLBACK_ROOT/sources.list.d"
  -o Dir::State::Lists="$FALLBACK_ROOT/lists" -o Dir::Cache="$FALLBACK_ROOT/cache"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)

fetch_next_release_upstream() {
  local source=$1 version dir orig
  if [ ! -d "$FALLBACK_ROOT/lists" ]; then
    mkdir -p "$FALLBACK_ROOT/sources.list.d" "$FALLBACK_ROOT/lists/partial" "$FALLBACK_ROOT/cache/archives/partial"
    local file
    # The stanzas of the main archive (not its security archive), for the next release.
    for file in "$APT_ROOT"/sources.list.d/*.sources; do
      awk -v RS= -v ORS='\n\n' -v suite="$FALLBACK_SUITE" \
        '/URIs: [^\n]*\/debian\n/ { sub(/Suites:[^\n]*/, "Suites: " suite); print }' "$file" \
        >"$FALLBACK_ROOT/sources.list.d/$(basename "$file")"
    done
    apt-get -q "${FALLBACK_OPTIONS[@]}" update >&2 || die "apt-get update for $FALLBACK_SUITE failed"
  fi
  version=$(apt-cache "${FALLBACK_OPTIONS[@]}" showsrc --only-source "$source" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -V | tail -n1)
  [ -n "$version" ] || die "no source of $source could be fetched"
  version=${version%-*}-upstream
  dir=$(source_dir "$source" "$version")
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get -q "${FALLBACK_OPTIONS[@]}" source --only-source --download-only "${source}/$FALLBACK_SUITE" >&2) || true
  orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)
  [ -n "$orig" ] || die "no source of $source could be fetched, neither of this release nor of $FALLBACK_SUITE"
  log "$source: the archive serves no source package of the installed version; using the original" \
    "tarball $(basename "$orig") of $FALLBACK_SUITE without Debian's patches"
  tar -xf "$orig" -C "$dir"
  touch "$dir/.unpacked"
  echo "$version" >"$CACHE/sources/$source.fallback"
  echo "$version"
}

# --- Sources -------------------------------------------------------------------------------------------
APT_ROOT=$CACHE/apt
APT_OPTIONS=(
  -o Dir::Etc::SourceList="$APT_ROOT/sources.list" -o Dir::Etc::SourceParts="$APT_ROOT/sources.list.d"
  -o Dir::State::Lists="$APT_ROOT/lists" -o Dir::Cache="$APT_ROOT/cache"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)

write_apt_sources() {
  mkdir -p "$APT_ROOT/sources.list.d" "$APT_ROOT/lists/partial" "$APT_ROOT/cache/archives/partial"
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null >"$APT_ROOT/sources.list" || true
  rm -f "$APT_ROOT"/sources.list.d/*
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$APT_ROOT/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^deb /deb-src /p' "$file" >"$APT_ROOT/sources.list.d/$(basename "$file")"
  done
}

# One run at a time: another one may be fetching or building the same prefix.
mkdir -p "$CACHE"
exec 9>"$CACHE/windows-deps.lock"
flock 9

# The deb-src lists are fetched once; later runs read them from the private apt folder.
if ! ls "$APT_ROOT"/lists/*Sources* >/dev/null 2>&1; then
  write_apt_sources
  apt-get -q "${APT_OPTIONS[@]}" update >&2 || die "apt-get update with the deb-src entries failed"
fi

manifest() {
  local entry version
  for entry in "${LIBRARIES[@]}"; do
    version=$(resolve_source "${entry%%:*}" "${entry#*:}")
    echo "${entry%%:*}=$version"
  done
  echo "script=$(sha256sum "$0" | cut -d' ' -f1)"
  echo "toolchain=$(sha256sum "$TOOLCHAIN" | cut -d' ' -f1)"
  echo "compiler=$($HOST-gcc-posix -dumpfullversion)"
}

MANIFEST=$(manifest)
KEY=$(sha256sum <<<"$MANIFEST" | cut -c1-16)
PREFIX=$CACHE/windows-$KEY

# What each library is built against: a rebuilt library rebuilds those that use it.
declare -A REQUIRES=(
  [libpng1.6]="zlib" [libvorbis]="libogg" [flac]="libogg"
  [libsndfile]="libogg libvorbis flac opus mpg123 lame"
)

# Everything a finished prefix holds; a prefix that lacks any of it is built again.
EXPECTED=(
  lib/libz.a lib/libpng16.a lib/libjpeg.a lib/libogg.a lib/libvorbis.a lib/libvorbisenc.a lib/libFLAC.a
  lib/libopus.a lib/libmpg123.a lib/libmp3lame.a lib/libsndfile.a lib/libSDL2.a lib/libenet.a lib/libgtest.a
  lib/libgmock.a lib/pkgconfig/sdl2.pc lib/pkgconfig/sndfile.pc lib/pkgconfig/libenet.pc
  include/SDL2/SDL.h include/sndfile.h include/enet/enet.h include/png.h include/jpeglib.h
  share/licenses/libsdl2/copyright share/licenses/enet/LICENSE share/licenses/mingw-w64/copyright
)

prefix_complete() {
  [ -f "$PREFIX/manifest.txt" ] && [ "$(cat "$PREFIX/manifest.txt")" = "$MANIFEST" ] || return 1
  local file
  for file in "${EXPECTED[@]}"; do [ -f "$PREFIX/$file" ] || return 1; done
}

if prefix_complete; then
  echo "$PREFIX"
  exit 0
fi


# The licence texts of every library and of the MinGW-w64 and GCC runtimes a program links statically:
# Debian's summary of a source package (debian/copyright) and the upstream licence files beside it. The
# zip ships them beside karom.exe.
collect_licences() {  # collect_licences PREFIX
  local entry source version src folder file
  rm -rf "$1/share/licenses"  # what a library's own install put there (SDL2's) is gathered below too
  for entry in "${LIBRARIES[@]}"; do
    source=${entry%%:*}
    version=$(sed -n "s/^$source=//p" <<<"$MANIFEST")
    src=$(find "$(source_dir "$source" "$version")" -mindepth 1 -maxdepth 1 -type d | head -n1)
    folder=$1/share/licenses/$source
    mkdir -p "$folder"
    [ ! -f "$src/debian/copyright" ] || cp "$src/debian/copyright" "$folder/copyright"
    find "$src" -maxdepth 1 -type f \( -iname 'COPYING*' -o -iname 'LICEN[CS]E*' -o -name README.ijg \) \
      -exec cp {} "$folder/" \;
    [ -n "$(ls -A "$folder")" ] || die "$source $version has no licence file to ship"
  done
  for entry in mingw-w64:mingw-w64-x86-64-dev gcc-runtime:gcc-mingw-w64-base; do
    file=/usr/share/doc/${entry#*:}/copyright
    [ -f "$file" ] || die "$file is missing (scripts/setup.sh installs ${entry#*:})"
    mkdir -p "$1/share/licenses/${entry%%:*}"
    cp "$file" "$1/share/licenses/${entry%%:*}/copyright"
  done
}

# --- Builds --------------------------------------------------------------------------------------------
# Libraries are built into one staging prefix, each remembered with its version and the commands that
# built it, so that a run after a change rebuilds from the first library whose build changed; the
# finished prefix is a copy.
STAGE=$CACHE/windows-staging
WORK=$CACHE/windows-work
export PKG_CONFIG_LIBDIR=$STAGE/lib/pkgconfig PKG_CONFIG_PATH=
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib

cmake_build() {  # cmake_build SOURCE_DIR OPTIONS...
  local src=$1; shift
  local build=$WORK/$(basename "$src")
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DKAROM_WINDOWS_PREFIX="$STAGE" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >&2
  cmake --build "$build" -j "$JOBS" >&2
  cmake --install "$build" >&2
}

autotools_build() {  # autotools_build SOURCE_DIR CONFIGURE_OPTIONS...
  local src=$1; shift
  local build=$WORK/$(basename "$src")
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$src/configure" --host=$HOST --prefix="$STAGE" --enable-static --disable-shared \
    CPPFLAGS="-I$STAGE/include" LDFLAGS="-L$STAGE/lib" "$@" >&2 &&
    make -j "$JOBS" >&2 && make install >&2)
}

build_zlib() {
  # zlib's C files straight into the static library: its own build makes a DLL beside it under another name.
  local build=$WORK/zlib file
  rm -rf "$build" && mkdir -p "$build"
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
    trees uncompr zutil; do
    "$CC" -O2 -c "$1/$file.c" -o "$build/$file.o"
  done
  "$AR" rcs "$STAGE/lib/libz.a" "$build"/*.o
  mkdir -p "$STAGE/include" && cp "$1/zlib.h" "$1/zconf.h" "$STAGE/include/"
  cat >"$STAGE/lib/pkgconfig/zlib.pc" <<PC
prefix=$STAGE
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$1/zlib.h")
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC
}

build_libpng1.6() {
  cmake_build "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
}
build_libjpeg-turbo() { cmake_build "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF; }
build_libogg() { cmake_build "$1" -DINSTALL_DOCS=OFF; }
build_libvorbis() { cmake_build "$1"; }
build_flac() {
  cmake_build "$1" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}
# Opus 1.3.1's CMake files lack one of their parts in the release tarball; its configure script is whole.
# Its configure turns _FORTIFY_SOURCE on unless it is set already; on MinGW that would need libssp in
# every program that links it.
build_opus() {
  autotools_build "$1" --disable-doc --disable-extra-programs --disable-stack-protector \
    CPPFLAGS="-I$STAGE/include -D_FORTIFY_SOURCE=0"
}
build_mpg123() {
  autotools_build "$1" --disable-components --enable-libmpg123 --disable-modules --with-cpu=x86-64
}
build_lame() { autotools_build "$1" --disable-frontend --disable-gtktest --disable-decoder; }
build_libsndfile() {
  # FLAC's headers declare DLL imports unless told the library is static.
  cmake_build "$1" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DINSTALL_MANPAGES=OFF \
    -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON
}
build_libsdl2() { cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF; }
build_enet() {
  # ENet is a handful of C files; its own build has no Windows install, so they are compiled here.
  local build=$WORK/enet
  rm -rf "$build" && mkdir -p "$build"
  local file
  for file in callbacks compress host list packet peer protocol unix win32; do
    "$CC" -O2 -I"$1/include" -c "$1/$file.c" -o "$build/$file.o"
  done
  "$AR" rcs "$STAGE/lib/libenet.a" "$build"/*.o
  mkdir -p "$STAGE/include" && cp -r "$1/include/enet" "$STAGE/include/"
  cat >"$STAGE/lib/pkgconfig/libenet.pc" <<PC
prefix=$STAGE
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libenet
Description: Low-latency UDP networking library supporting optional reliability
Version: $(installed_version enet libenet-dev)
Libs: -L\${libdir} -lenet
Libs.private: -lws2_32 -lwinmm
Cflags: -I\${includedir}
PC
}
build_googletest() { cmake_build "$1" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF; }

log "building the Windows libraries into $PREFIX"
mkdir -p "$STAGE/lib/pkgconfig" "$STAGE/.built" "$WORK"
common_steps=$(declare -f cmake_build autotools_build; sha256sum <"$TOOLCHAIN"; $HOST-gcc-posix -dumpfullversion)
declare -A rebuilt=()
for entry in "${LIBRARIES[@]}"; do
  source=${entry%%:*}
  version=$(sed -n "s/^$source=//p" <<<"$MANIFEST")
  stamp="$version $(sha256sum <<<"$common_steps$(declare -f "build_$source")" | cut -c1-16)"
  used_rebuilt=
  for used in ${REQUIRES[$source]:-}; do [ -n "${rebuilt[$used]:-}" ] && used_rebuilt=1; done
  if [ -z "$used_rebuilt" ] && [ "$(cat "$STAGE/.built/$source" 2>/dev/null)" = "$stamp" ]; then
    continue
  fi
  rebuilt[$source]=1
  src=$(find "$(source_dir "$source" "$version")" -mindepth 1 -maxdepth 1 -type d | head -n1)
  log "$source $version"
  rm -f "$STAGE/.built/$source"
  "build_$source" "$src" || die "building $source $version for Windows failed"
  echo "$stamp" >"$STAGE/.built/$source"
done
rm -rf "$PREFIX" "$PREFIX.partial" "$WORK"
cp -a "$STAGE" "$PREFIX.partial"
rm -rf "$PREFIX.partial/.built"
collect_licences "$PREFIX.partial"
# The game has its own main(): SDL's WinMain wrapper stays out of the link, and whether a program is a
# console or a window program is its own choice, not SDL's -mwindows.
sed -i 's/ *-lSDL2main//g; s/ *-mwindows//g; s/ *-Dmain=SDL_main//g' "$PREFIX.partial/lib/pkgconfig/sdl2.pc"
# The installed pkg-config and CMake files name the staging prefix; the copy names itself.
grep -rl -- "$STAGE" "$PREFIX.partial/lib" "$PREFIX.partial/bin" 2>/dev/null | xargs -r sed -i "s|$STAGE|$PREFIX|g"
echo "$MANIFEST" >"$PREFIX.partial/manifest.txt"
mv "$PREFIX.partial" "$PREFIX"
prefix_complete || die "the finished prefix $PREFIX lacks files it should hold"
log "done"
echo "$PREFIX"
