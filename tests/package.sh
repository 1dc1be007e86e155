#!/usr/bin/env bash
# The Debian package as a packager makes it: a release build of its own in BUILD, with the
# default prefix (/usr/local), then `cpack -G DEB`. The package must install under /usr,
# pass lintian without errors or warnings (the hardening tags included), and hold a
# desktop entry and AppStream data that validate as installed.
#   package.sh SOURCE BUILD APPID
# Exits with 77 (skipped) when a tool it needs is missing.
set -euo pipefail
source=$1 build=$2 appid=$3

for tool in lintian appstreamcli desktop-file-validate dpkg-deb cpack; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$build"
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF \
  -DORV_WERROR=ON >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" -j 4 >>"$build.log" 2>&1 || { tail -n 40 "$build.log"; exit 1; }
(cd "$build" && cpack -G DEB >>"$build.log" 2>&1) || { tail -n 40 "$build.log"; exit 1; }
deb=$(ls "$build"/orv_*.deb)
echo "package: $deb"

status=0
fail() { echo "FAIL: $*"; status=1; }

# Everything under /usr, nothing under /usr/local.
paths=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
outside=$(grep -v -E '^\./($|usr/)' <<<"$paths" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -q '^\./usr/local' <<<"$paths" || fail "files under /usr/local"

# lintian: no error, no warning; the hardening tags, some only informational, by name.
lintian_out=$(lintian --display-info --fail-on none "$deb" 2>&1)
echo "$lintian_out"
if grep -E '^(E|W):' <<<"$lintian_out"; then fail "lintian reports errors or warnings"; fi
if grep -E 'hardening-no-(bindnow|fortify-functions|pie|relro)' <<<"$lintian_out"; then
  fail "lintian reports missing hardening"
fi

root="$build/unpacked"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$appid.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$appid.metainfo.xml" ||
  fail "metainfo"
appstreamcli validate-tree --no-net "$root/usr" || fail "installed tree"

# The windows' program finds its data from its own folder (the path is compiled in as
# UTF-16 text), where the package put it.
gui="$root/usr/libexec/orv/orv-gui"
relative=$(strings -el "$gui" | grep -o -m1 -E '/(\.\./)+share/orv/$' || true)
for data in help/index.html translations/orv_de.qm translations/orv_fr.qm; do
  [ -n "$relative" ] && [ -f "$(dirname "$gui")${relative}$data" ] ||
    fail "orv-gui does not find $data from /usr/libexec/orv ('$relative')"
done
exit $status
