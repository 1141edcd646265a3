#!/bin/sh
# Whole-run measurement: a backlog of N analytics events (100000 by default) waiting on disk is
# drained by the game into the content server's collector. Prints the drain time, the ids the
# collector holds and the queue's size after (0: compacted). Fails unless every event arrived
# once and the queue was emptied.
#   bench/net/analytics_backlog.sh BUILD_DIR [N]
#   farm-bench -n 3 --timeout 600 -- sh bench/net/analytics_backlog.sh build/release
set -eu
build=$(cd "${1:?build folder}" && pwd)
n=${2:-100000}
work=$(mktemp -d /tmp/vireon-backlog-XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/root"
awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++)
  printf "{\"app\":\"Vireon2\",\"event\":\"level_start\",\"id\":\"backlog-%d\",\"label\":\"Minuet\",\"time\":%d}\n", i, 1767225600000 + i }' \
  > "$work/data/analytics.jsonl"
"$build/tools/content-server/vireon-content-server" --root "$work/root" --port 0 \
  --collector "$work/collected.jsonl" > "$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^port //p' "$work/server.log" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the collector did not start" >&2; exit 1; }
printf '{"promotionServer": "http://127.0.0.1:9/Promotion/", "desktop": {"analyticsCollector": "http://127.0.0.1:%s/collect"}}\n' "$port" > "$work/config.json"
printf 'analytics await 600\n' > "$work/script"
start=$(date +%s.%N)
"$build/apps/vireon/vireon" --headless --data-dir "$work/data" --config "$work/config.json" \
  --level Minuet --script "$work/script" > "$work/out.log" 2> "$work/err.log" || {
  tail -5 "$work/err.log" >&2
  exit 1
}
end=$(date +%s.%N)
ids=$(grep -c '"backlog-' "$work/collected.jsonl" || true)
unique=$(grep -o '"id":"backlog-[0-9]*"' "$work/collected.jsonl" | sort -u | wc -l)
left=$(stat -c %s "$work/data/analytics.jsonl")
echo "drained $n events in $(echo "$end - $start" | bc) s; collector: $ids lines, $unique ids; queue after: $left bytes"
[ "$ids" -eq "$n" ] && [ "$unique" -eq "$n" ] && [ "$left" -lt 4096 ]
