#!/bin/sh
# Whole-run check of the analytics sender against a collector that is not there at first: the
# game records N events (1000 by default) while the content server answers 404 to every POST
# for 30 s, then a 302, two 500s and a 413 (batches over 64 KiB). The game is left alone for
# 40 s of wall time (its own doubling wait, no flush), then asked to finish. Prints the POSTs
# made during the outage, the ids the collector holds, the rejected lines and the queue after.
# Fails unless every event arrived exactly once, nothing was rejected and the queue emptied.
#   bench/net/analytics_outage.sh BUILD_DIR [N]
#   farm-bench -n 1 --timeout 300 -- sh bench/net/analytics_outage.sh build/release
set -eu
build=$(cd "${1:?build folder}" && pwd)
n=${2:-1000}
work=$(mktemp -d /tmp/vireon-outage-XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/root"
"$build/tools/content-server/vireon-content-server" --root "$work/root" --port 0 \
  --collector "$work/collected.jsonl" --collect-down 30000 --collect-faults 302,500x2 \
  --collect-limit 65536 > "$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^port //p' "$work/server.log" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the collector did not start" >&2; exit 1; }
printf '{"promotionServer": "http://127.0.0.1:9/Promotion/", "desktop": {"analyticsCollector": "http://127.0.0.1:%s/collect"}}\n' "$port" > "$work/config.json"
printf 'analytics send %s outage_event\nsleep 40000\nanalytics await 60\n' "$n" > "$work/script"
start=$(date +%s.%N)
"$build/apps/vireon/vireon" --headless --data-dir "$work/data" --config "$work/config.json" \
  --level Minuet --script "$work/script" > "$work/out.log" 2> "$work/err.log" || {
  tail -5 "$work/err.log" >&2
  exit 1
}
end=$(date +%s.%N)
outage=$(grep -c 'POST /collect.*status=404' "$work/server.log" || true)
posts=$(grep -c 'POST /collect' "$work/server.log" || true)
ids=$(grep -c '"outage_event"' "$work/collected.jsonl" || true)
unique=$(grep '"outage_event"' "$work/collected.jsonl" | grep -o '"id":"[^"]*"' | sort -u | wc -l)
rejected=0
[ -f "$work/data/analytics.rejected.jsonl" ] && rejected=$(wc -l < "$work/data/analytics.rejected.jsonl")
left=$(stat -c %s "$work/data/analytics.jsonl")
echo "$n events over a 30 s outage in $(echo "$end - $start" | bc) s; POSTs: $outage answered 404, $posts in all; collector: $ids lines, $unique ids; rejected: $rejected; queue after: $left bytes"
[ "$ids" -eq "$n" ] && [ "$unique" -eq "$n" ] && [ "$rejected" -eq 0 ] && [ "$left" -lt 4096 ]
