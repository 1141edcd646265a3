#!/usr/bin/env bash
# The game as scripts/play runs it (scripts/serve-and-play: the content server over the build's
# server folder, the play configuration), headless: the promotion list, its pictures and the
# ads load, and the server answers no request with 404.
#   play_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$build/tests/desktop/play
rm -rf "$work"
mkdir -p "$work"
fail() { echo "play: $*" >&2; [[ -f $work/server.log ]] && cat "$work/server.log" >&2; exit 1; }
script='prefs isAcceptProctol 1
ad promo await 10
ad promo fetch 0
ad promo fetch 1
ad promo fetch 2
ad promo await 10
ad await primary appopen 10
ad await primary rewarded 10
ad await primary interstitial 10
dump promo
'
out=$(VIREON_SERVER_LOG=$work/server.log SDL_AUDIODRIVER=dummy \
      "$src/scripts/serve-and-play" "$build" --headless --level Minuet --data-dir "$work/data" \
      --script - <<<"$script" 2>"$work/stderr.txt") || { cat "$work/stderr.txt" >&2; fail "the run failed"; }
grep -q '"packageName"' <<<"$out" || { echo "$out" >&2; fail "empty promotion list"; }
grep -q '^GET /Promotion/V2/GameAndroid.xml .*status=200' "$work/server.log" || fail "no promotion list fetched"
grep -q '^GET /Promotion/ads/' "$work/server.log" || fail "no ad creatives fetched"
! grep -q 'status=404' "$work/server.log" || fail "requests answered 404"
echo "play ok: $(grep -c '^GET ' "$work/server.log") requests, none 404"
