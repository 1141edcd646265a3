#!/usr/bin/env bash
# The Debian package as a player gets it: built with CPack from this build, unpacked into a
# scratch root, and run from there: --version, then level 0 played headless by the auto run.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$build/tests/desktop/package
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/vireon_"$version"_*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
fail() { echo "package: $*" >&2; exit 1; }

# What a desktop needs: the entry, its icon and program, the metadata, the licence.
for f in bin/vireon bin/vireon-songgen bin/vireon-content-server share/applications/vireon.desktop \
         share/icons/hicolor/256x256/apps/vireon.png share/metainfo/vireon.metainfo.xml \
         share/doc/vireon/copyright share/vireon/content/Scenes/Main.json \
         share/vireon/content/Audios/Music/Minuet.ogg; do
  [[ -e $root/$f ]] || fail "$f missing"
done
grep -qx 'Exec=vireon' "$root/share/applications/vireon.desktop" || fail "desktop entry Exec"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no library dependencies recorded"
# Nothing of the build tree may be needed at run time. A sanitizer build names its generated
# sources (the component registrations) in its own metadata, so only plain builds are checked.
if ! grep -qF __asan_init "$root/bin/vireon" && grep -qF "$build" "$root/bin/vireon"; then
  fail "the build folder is named in the program"
fi
[[ ! -e $root/bin/content-roots.txt ]] || fail "the build's content list was installed"

"$root/bin/vireon" --version | grep -qx "vireon $version" || fail "--version"
out=$(printf 'auto on\nstart\nwait 6\ndump session\n' |
      SDL_AUDIODRIVER=dummy "$root/bin/vireon" --headless --level Minuet --data-dir "$work/data" \
        2>"$work/stderr.txt") || { cat "$work/stderr.txt"; fail "headless level failed"; }
grep -q '"lineStatus":"Move"' <<<"$out" || { echo "$out"; fail "the line is not moving after 6 s"; }
echo "package ok: $(basename "$deb")"
