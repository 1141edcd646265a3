#!/usr/bin/env bash
# The Debian packages as a player gets them: built with CPack from this build (the game, its
# data, the tools), checked with lintian (errors and warnings fail), their desktop entry with
# desktop-file-validate and their metadata with appstreamcli, unpacked into a scratch root and
# run from there: --version, then level 0 played headless by the auto run.
#   package_test.sh BUILD_DIR VERSION
# A check whose program is missing is skipped with a line, except under CI (CI=true).
set -euo pipefail
build=$1 version=$2
work=$build/tests/desktop/package
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package: $*" >&2; exit 1; }
have() {
  command -v "$1" >/dev/null && return 0
  [[ ${CI:-} != true ]] || fail "$1 is missing (scripts/setup ci)"
  echo "package: $1 is not installed, its check skipped"
  return 1
}
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=()
for p in vireon vireon-data vireon-tools; do
  arch=amd64
  [[ $p == vireon-data ]] && arch=all
  deb=$work/out/${p}_${version}_$arch.deb
  [[ -f $deb ]] || fail "$p: no $(basename "$deb") (made: $(ls "$work/out"))"
  debs+=("$deb")
  dpkg-deb -x "$deb" "$work/root"
done
root=$work/root/usr
id=io.github.vireon_game.Vireon

# What a desktop needs: the entry, its icons and program, the metadata, the licence, the manuals.
for f in games/vireon bin/vireon-songgen bin/vireon-content-server \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/{48x48,64x64,128x128,256x256,512x512}/apps/vireon.png \
         share/icons/hicolor/scalable/apps/vireon.svg \
         share/doc/{vireon,vireon-data,vireon-tools}/{copyright,changelog.gz} \
         share/man/man6/vireon.6.gz share/man/man1/vireon-{songgen,content-server}.1.gz \
         share/vireon/content/Scenes/Main.json share/vireon/content/Audios/Music/Minuet.ogg; do
  [[ -e $root/$f ]] || fail "$f missing"
done
grep -qx 'Exec=vireon' "$root/share/applications/$id.desktop" || fail "desktop entry Exec"
dpkg-deb -f "${debs[0]}" Depends | grep -q libsdl2 || fail "no library dependencies recorded"
dpkg-deb -f "${debs[0]}" Depends | grep -q 'vireon-data (= '"$version"')' || fail "the game does not depend on its data"
dpkg-deb -f "${debs[1]}" Architecture | grep -qx all || fail "the data is not architecture-independent"
! dpkg-deb -f "${debs[0]}" Depends | grep -q httplib || fail "the game depends on the content server's library"
dpkg-deb -f "${debs[2]}" Depends | grep -q fluidsynth || fail "the tools do not depend on fluidsynth"
# Nothing of the build tree may be needed at run time. A sanitizer build names its generated
# sources (the component registrations) in its own metadata, so only plain builds are checked.
sanitized=0
grep -qF -e __asan_init -e __tsan_init "$root/games/vireon" && sanitized=1
if ((!sanitized)) && grep -qF "$build" "$root/games/vireon"; then
  fail "the build folder is named in the program"
fi
[[ ! -e $root/games/content-roots.txt ]] || fail "the build's content list was installed"

if ((!sanitized)) && have lintian; then
  lintian --fail-on error,warning "${debs[@]}" \
    >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian"; }
  [[ ! -s $work/lintian.txt ]] || cat "$work/lintian.txt"
fi
if have desktop-file-validate; then
  desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
fi
if have appstreamcli; then
  appstreamcli validate --no-net --explain "$root/share/metainfo/$id.metainfo.xml" \
    >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; fail "appstreamcli validate"; }
fi

"$root/games/vireon" --version | grep -qx "vireon $version" || fail "--version"
"$root/bin/vireon-songgen" --version | grep -q "$version" || fail "songgen --version"
out=$(printf 'auto on\nstart\nwait 6\ndump session\n' |
      SDL_AUDIODRIVER=dummy "$root/games/vireon" --headless --level Minuet --data-dir "$work/data" \
        2>"$work/stderr.txt") || { cat "$work/stderr.txt"; fail "headless level failed"; }
grep -q '"lineStatus":"Move"' <<<"$out" || { echo "$out"; fail "the line is not moving after 6 s"; }
echo "package ok: $(cd "$work/out" && ls *.deb | tr '\n' ' ')"
