#!/usr/bin/env python3
"""Random kill -9 trials during level downloads (docs/net.md, "Killed mid-download").

Each trial starts the game headless, presses the download button of every level that shows
one, and kills the process (SIGKILL) at a random moment: during the boot's version download,
while the five levels stream, or as they finish. A second run then boots to the menu and looks
at every level: a level that shows Start must have its content file byte-identical to the
server's, one without the file must show its download button. Once all five are complete the
data folder starts over. Prints one line per trial and a summary; exit 1 on any wrong file.

  tests/menu/kill_trials.py BUILD_DIR [--trials 200] [--seed 1] [--rate 1500000]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TASKS = ["spring", "love story", "city", "dragon quest", "sailor adventures"]


def start_server(build, rate):
    server = subprocess.Popen(
        [os.path.join(build, "tools/content-server/vireon-content-server"), "--root",
         os.path.join(build, "server"), "--port", "0", "--rate", str(rate)],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = server.stdout.readline()
    if not line.startswith("port "):
        sys.exit("content server did not start")
    # The request log is not needed; keep the pipe from filling.
    subprocess.Popen(["cat"], stdin=server.stdout, stdout=subprocess.DEVNULL)
    return server, int(line.split()[1])


def to_level_one():
    # Whatever level was in focus last: back to level 0, then one on.
    return "".join("click UIManager/MainPanel/MainNode/LastBtn\nframes 20\n" for _ in range(5)) + \
        "click UIManager/MainPanel/MainNode/NextBtn\nframes 20\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--trials", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--rate", type=int, default=1500000, help="bytes/s per response")
    ap.add_argument("--max-kill-ms", type=int, default=3000)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    game = os.path.join(build, "apps/vireon/vireon")
    packages = os.path.join(build, "server/Vireon2/1.0.3")
    rng = random.Random(args.seed)
    server, port = start_server(build, args.rate)
    work = tempfile.mkdtemp(prefix="vireon-kill-")
    base = "http://127.0.0.1:%d" % port
    config = os.path.join(work, "config.json")
    with open(config, "w") as f:
        json.dump({"contentServer": base + "/", "promotionServer": base + "/",
                   "documentHost": base, "probeSites": [base + "/"] * 4}, f)
    seed = os.path.join(work, "seed.json")
    record = {"newPlayer": False, "SignRate": [int(time.time() * 1000)],
              "UnlockLevel": [0, 1, 2, 3, 4, 5], "CurrentLevel": 1}
    with open(seed, "w") as f:
        json.dump({"Vireon2_0530": json.dumps(record)}, f)
    data = os.path.join(work, "data")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    wrong = checked = completed_sets = 0
    kills_mid = 0
    try:
        for trial in range(args.trials):
            # The record is seeded every run: a kill before the first save would leave a new
            # player, whose first panel is the terms and not the menu.
            flags = ["--headless", "--data-dir", data, "--config", config, "--seed-prefs", seed]
            # Press every download button there is, then let them run until the kill.
            script = "boot fill 0\nawait panel MainPanel 20\nframes 5\n" + to_level_one()
            for i in range(5):
                script += "click UIManager/MainPanel/MainNode/loadBtn\nframes 2\n"
                if i < 4:
                    script += "click UIManager/MainPanel/MainNode/NextBtn\nframes 20\n"
            script += "".join('await download "%s" 60\n' % t for t in TASKS) + "sleep 60000\n"
            kill_ms = rng.randint(0, args.max_kill_ms)
            p = subprocess.Popen([game] + flags + ["--script", "-"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=env, text=True)
            p.stdin.write(script)
            p.stdin.flush()
            time.sleep(kill_ms / 1000.0)
            temps = [t for t in TASKS
                     if os.path.exists(os.path.join(data, "SaveData", t + ".temp"))]
            kills_mid += bool(temps)
            p.send_signal(signal.SIGKILL)
            p.wait()
            # After the restart: each level is its own file with Start, or none with the button.
            look = "boot fill 0\nawait panel MainPanel 20\nframes 5\n" + to_level_one()
            for i in range(5):
                look += "dump menu\n"
                if i < 4:
                    look += "click UIManager/MainPanel/MainNode/NextBtn\nframes 20\n"
            out = subprocess.run([game] + flags + ["--script", "-"], input=look,
                                 capture_output=True, text=True, env=env, timeout=120)
            menus = [json.loads(l) for l in out.stdout.splitlines()
                     if l.startswith("{") and '"panel"' in l]
            menus = [m for m in menus if m.get("panel")]
            done = 0
            problems = []
            for menu in menus:
                task = TASKS[menu["curLevelID"] - 1]
                path = os.path.join(data, "SaveData", task)
                has = os.path.exists(path)
                start = menu["panel"]["start"]
                button = menu["panel"]["loadBtn"]
                checked += 1
                if has:
                    with open(path, "rb") as a, open(os.path.join(packages, task), "rb") as b:
                        same = a.read() == b.read()
                    if not same:
                        problems.append(task + ": content file differs from the server's")
                    elif not start:
                        problems.append(task + ": the file is whole but Start is not shown")
                    done += 1
                elif not button:
                    problems.append(task + ": no file and no download button")
            if len(menus) != 5:
                problems.append("the menu run printed %d menus (exit %d)" % (len(menus),
                                                                              out.returncode))
            wrong += len(problems)
            print("trial %3d: kill at %4d ms, %d/5 complete%s%s" % (
                trial + 1, kill_ms, done, ", temporary files: " + ", ".join(temps) if temps else "",
                "".join("\n  WRONG " + p for p in problems)), flush=True)
            if done == 5 or problems:
                completed_sets += done == 5
                shutil.rmtree(data)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("summary: %d trials, %d killed with downloads under way, %d level looks, "
          "%d sets of five completed, %d wrong" % (args.trials, kills_mid, checked,
                                                  completed_sets, wrong))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
