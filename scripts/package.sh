#!/usr/bin/env bash
# Builds both release packages into dist/:
#   dist/karom-<version>-windows-x64.zip   the Windows program, its data, karom.ini, README.txt, licenses/
#   dist/karom_<version>_amd64.deb         the Linux program for Debian (CPack), checked with lintian
set -euo pipefail
cd "$(dirname "$0")/.."
KAROM_WINDOWS=1 ./scripts/setup.sh
./scripts/build.sh
./scripts/windows-build.sh build/windows build/karom
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
mkdir -p dist
cp "build/windows/karom-$version-windows-x64.zip" dist/
(cd build && cpack -G DEB -B "$PWD/../dist/.cpack" >/dev/null)
mv "dist/.cpack/karom_${version}_amd64.deb" dist/
rm -rf dist/.cpack
lintian --fail-on error "dist/karom_${version}_amd64.deb"
ls -l "dist/karom-$version-windows-x64.zip" "dist/karom_${version}_amd64.deb"
