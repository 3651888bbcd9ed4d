#!/usr/bin/env bash
# The Debian package scripts/package.sh ships, made by CPack from this build: unpacked into a throwaway
# root it holds the program with its data under /usr/lib/games/karom, the link /usr/games/karom, the
# desktop entry and the icon, the meeting server beside the game (/usr/games/karom-server) with its
# systemd unit; it declares the shared libraries it needs, lintian finds no error in it,
# and the unpacked program prints its version.
source "$(dirname "$0")/lib.sh"

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK_DIR/cpack") >"$WORK_DIR/cpack.txt" 2>&1 ||
  fail "cpack failed: $(cat "$WORK_DIR/cpack.txt")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
deb="$WORK_DIR/cpack/karom_${version}_amd64.deb"
[ -f "$deb" ] || fail "no package named $(basename "$deb"): $(ls "$WORK_DIR/cpack")"

root="$WORK_DIR/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
game="$root/usr/lib/games/karom"
[ "$(readlink -f "$root/usr/games/karom")" = "$(realpath "$game/karom")" ] ||
  fail "/usr/games/karom does not lead to /usr/lib/games/karom/karom"
for file in karom.ini sounds/sounds.txt textures/fonts/emulator.txt shaders/pixel.txt \
  ../../../share/applications/karom.desktop ../../../share/icons/hicolor/512x512/apps/karom.png \
  ../../../share/doc/karom/copyright; do
  [ -f "$game/$file" ] || fail "the package lacks $file"
done
[ "$(readlink -f "$root/usr/games/karom-server")" = "$(realpath "$game/karom-server")" ] ||
  fail "/usr/games/karom-server does not lead to /usr/lib/games/karom/karom-server"
grep -qx "ExecStart=/usr/games/karom-server --port 24681" "$root/usr/lib/systemd/system/karom-server.service" ||
  fail "the package's systemd unit does not start /usr/games/karom-server"
env -u DISPLAY "$root/usr/games/karom-server" --help | grep -q "usage: karom-server" ||
  fail "karom-server --help printed no usage"
[ -z "$(find "$root" -name 'karom_*_tests*' -o -name '*_bench' -o -name log.txt -o -name highscore.data)" ] ||
  fail "test programs, a log or a high-score table are in the package"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libsndfile1 libenet7 libpng16 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done

version_line=$(env -u DISPLAY "$root/usr/games/karom" --version) || fail "karom --version exited with $?"
[ "$version_line" = "Karom $version.0" ] || fail "karom --version printed \"$version_line\""

lintian --fail-on error "$deb" >"$WORK_DIR/lintian.txt" 2>&1 ||
  fail "lintian reports errors: $(cat "$WORK_DIR/lintian.txt")"
echo "PASS"
