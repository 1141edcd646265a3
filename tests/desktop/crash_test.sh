#!/usr/bin/env bash
# A crash as a player meets it: the game, headless and waiting for its next command, is killed
# with SIGSEGV. It must leave a report with a symbolised backtrace and its last log lines, die
# of the signal as before, and the next start must name the report once (and the one after
# that not again).
#   crash_test.sh BUILD_DIR
set -euo pipefail
build=$1
game=$build/apps/vireon/vireon
work=$build/tests/desktop/crash
rm -rf "$work"
mkdir -p "$work/data"
fail() { echo "crash: $*" >&2; exit 1; }
if grep -qF -e __asan_init -e __tsan_init "$game"; then
  echo "crash: sanitizer build, whose runtime reports fatal signals itself: skipped"
  exit 0
fi
export SDL_AUDIODRIVER=dummy
mkfifo "$work/in"
"$game" --headless --data-dir "$work/data" --script "$work/in" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
exec 3>"$work/in"
echo 'dump boot' >&3
for _ in $(seq 1 200); do
  grep -q '"ms"' "$work/out.txt" && break
  sleep 0.05
done
grep -q '"ms"' "$work/out.txt" || fail "the game did not answer: $(cat "$work/err.txt")"
kill -SEGV "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
((status == 128 + 11)) || fail "exit status $status, not death by SIGSEGV"
mapfile -t reports < <(ls "$work/data"/crash-*.txt 2>/dev/null)
((${#reports[@]} == 1)) || fail "${#reports[@]} crash reports"
report=${reports[0]}
grep -q "^vireon .* crashed: SIGSEGV" "$report" || fail "no heading: $(head -3 "$report")"
# Symbolised: the frames name functions of the game, not bare addresses.
grep -qE 'in (main|vireon::Driver::Run)' "$report" || fail "no symbols in the backtrace: $(cat "$report")"
sed -n '/^Last log lines:/,$p' "$report" | grep -q 'player record' || fail "no log lines in the report"
grep -qF "crash report: $report" "$work/err.txt" || fail "the report was not named on standard error"

for run in 1 2; do
  echo quit | "$game" --headless --data-dir "$work/data" >/dev/null 2>"$work/next$run.txt" ||
    fail "start $run after the crash failed: $(cat "$work/next$run.txt")"
done
n=$(grep -c "an earlier run crashed; its report: $report" "$work/next1.txt" || true)
((n == 1)) || fail "the first start after the crash named the report $n times"
! grep -q 'an earlier run crashed' "$work/next2.txt" || fail "the second start named it again"
echo "crash ok: $(basename "$report")"
