#!/usr/bin/env bash
# The game as `cmake --install` lays it out, run by a player with empty data and configuration
# folders and no server anywhere: levels 1 to 5 come from the packages installed beside it
# (the download button, the download, the checks, as from a server), then Spring is played.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(cd "$build" && pwd -P)/tests/desktop/install
rm -rf "$work"
mkdir -p "$work/home" "$work/data" "$work/config" "$work/state"
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
prefix=$work/prefix
[[ -d $prefix/share/vireon/server/Vireon2/1.0.3 ]] || fail "no packages installed"

# A returning player with every level unlocked: only the record is given, outside the folders.
now=$(($(date +%s) * 1000))
record="{\"newPlayer\":false,\"SignRate\":[$now],\"UnlockLevel\":[0,1,2,3,4,5],\"CurrentLevel\":1}"
python3 -c 'import json,sys; print(json.dumps({"Vireon2_0530": sys.argv[1]}))' "$record" \
  >"$work/seed.json"

tasks=("spring" "love story" "city" "dragon quest" "sailor adventures")
script="boot fill 0
await panel MainPanel 20
frames 30
"
for i in "${!tasks[@]}"; do
  script+="click UIManager/MainPanel/MainNode/loadBtn
await download \"${tasks[$i]}\" 30
frames 5
dump menu
"
  if ((i < 4)); then script+="click UIManager/MainPanel/MainNode/NextBtn
frames 30
"; fi
done
for _ in 1 2 3 4; do script+="click UIManager/MainPanel/MainNode/LastBtn
frames 30
"; done
script+="click UIManager/MainPanel/MainNode/StartBtn/btn
frames 200
click UIManager/MainPanel/HandNode
frames 60
dump scene
dump session
"

out=$(HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state \
      SDL_AUDIODRIVER=dummy "$prefix/games/vireon" --headless --seed-prefs "$work/seed.json" \
        <<<"$script" 2>"$work/stderr.txt") ||
  { echo "$out"; cat "$work/stderr.txt"; fail "the headless run failed"; }

log=$work/state/vireon/log.txt
grep -qF "content source: file://$(cd "$prefix" && pwd -P)/share/vireon/server/ (the shipped packages)" \
  "$log" || { grep -F 'content source' "$log" || true; fail "no boot line naming the shipped packages"; }
for task in "${tasks[@]}"; do
  cmp -s "$work/data/vireon/SaveData/$task" "$prefix/share/vireon/server/Vireon2/1.0.3/$task" ||
    fail "'$task' is not the shipped package"
done
[[ $(grep -c '"start":true' <<<"$out") -ge 5 ]] || { echo "$out"; fail "Start did not show after each download"; }
grep -q '"active":"Spring"' <<<"$out" || { echo "$out"; fail "Spring is not the active scene"; }
grep -q '"lineStatus":"Move"' <<<"$out" || { echo "$out"; fail "the line is not moving in Spring"; }
echo "install ok: five levels from the shipped packages, Spring played"
