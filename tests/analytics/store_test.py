#!/usr/bin/python3
"""The game's analytics into a real ClickHouse on loopback (scripts/clickhouse), as a studio
runs it: the HTTP insert of the collector URL, a ReplacingMergeTree table read with FINAL.

- KilledMidBatch: a proxy in front of the store lets the first batch reach it and kills the
  game before the answer gets back; the restarted game sends the batch again. Every event
  written is in the store once with FINAL (the resent rows are there twice without it).
- StoreDownThirtySeconds: the store stops for 30 s while the game plays on; it comes back on
  the same port and every event arrives, none twice.
- ReportCountsEachFigure: the report over a small table of known events, some sent twice:
  deaths per turn on either side of the midpoint between two turns, runs, revives by kind,
  the funnel, the next day's return, the ads by provider.

Needs clickhouse-server (scripts/setup); skipped without it.
"""
import http.client
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse
import urllib.request

BINARY_DIR = os.environ.get("VIREON_BINARY_DIR", "")
SOURCE_DIR = os.environ.get("VIREON_SOURCE_DIR", "")
GAME = os.path.join(BINARY_DIR, "apps", "vireon", "vireon")
CLICKHOUSE = os.path.join(SOURCE_DIR, "scripts", "clickhouse")
INSERT = ("?query=INSERT%20INTO%20events%20FORMAT%20JSONEachRow"
          "&input_format_skip_unknown_fields=1")


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.url = ""

    def start(self):
        out = subprocess.run([CLICKHOUSE, "start", self.folder], capture_output=True, text=True,
                             timeout=120)
        if out.returncode != 0:
            raise RuntimeError("the store did not start: " + out.stderr)
        self.url = out.stdout.strip()

    def stop(self):
        subprocess.run([CLICKHOUSE, "stop", self.folder], timeout=60, check=True)

    def query(self, sql):
        req = urllib.request.Request(self.url, data=sql.encode(), method="POST")
        with urllib.request.urlopen(req, timeout=60) as r:
            return r.read().decode()

    def rows(self, sql):
        return [json.loads(l) for l in self.query(sql + " FORMAT JSONEachRow").splitlines()]


class KillingProxy(http.server.ThreadingHTTPServer):
    """Forwards POSTs to the store; once armed, the store's answer to the first full batch is
    not passed on: the game is killed instead, as if it died while the batch was in flight."""

    def __init__(self, upstream):
        self.upstream = urllib.parse.urlsplit(upstream)
        self.victim = None  # the game's Popen, while armed
        self.forwarded = 0
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", 0), ProxyHandler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}/"


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        s = self.server
        c = http.client.HTTPConnection(s.upstream.hostname, s.upstream.port, timeout=30)
        c.request("POST", self.path, body, {"Content-Type": "application/x-ndjson"})
        r = c.getresponse()
        answer = r.read()
        with s.lock:
            s.forwarded += 1
            # A full batch: one from the middle of the backlog, with more waiting behind it.
            victim = s.victim if body.count(b"\n") >= 400 else None
            if victim is not None:
                s.victim = None
        if victim is not None and r.status == 200:
            victim.send_signal(signal.SIGKILL)
            victim.wait()
            self.close_connection = True
            return
        self.send_response(r.status)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


class Game:
    """The headless game, one command at a time on its standard input."""

    def __init__(self, data, config, seed):
        self.err = open(os.path.join(data, "driver.err"), "ab")
        self.p = subprocess.Popen(
            [GAME, "--headless", "--data-dir", data, "--config", config, "--seed-prefs", seed,
             "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err,
            text=True, bufsize=1)

    def send(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def dump(self, what):
        self.send("dump " + what)
        for line in self.p.stdout:
            if line.startswith("{"):
                return json.loads(line)
        raise RuntimeError(f"the game ended before 'dump {what}'")

    def quit(self):
        self.send("quit")
        self.p.stdin.close()
        code = self.p.wait(timeout=120)
        self.p.stdout.close()
        self.err.close()
        return code


# Two runs of the built-in level by a clumsy bot, then a burst of events: several batches.
RUNS = [f"level Minuet\nbot eye {seed} 120\nstart\nbot wait 200\nwait 1.2" for seed in (3, 4)]


class AnalyticsStore(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access("/usr/sbin/clickhouse-server", os.X_OK):
            raise unittest.SkipTest("clickhouse-server is not installed (scripts/setup)")
        cls.tmp = tempfile.mkdtemp(prefix="vireon-store-")
        cls.store = Store(os.path.join(cls.tmp, "store"))
        cls.store.start()

    @classmethod
    def tearDownClass(cls):
        cls.store.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.store.query("TRUNCATE TABLE events")
        # Resent rows stay apart until a merge: FINAL, not luck, must fold them.
        self.store.query("SYSTEM STOP MERGES")
        self.data = os.path.join(self.tmp, self.id().split(".")[-1])
        os.makedirs(self.data)
        self.seed = os.path.join(self.data, "seed.json")
        with open(self.seed, "w") as f:
            json.dump({"Vireon2_0530": json.dumps({"newPlayer": False})}, f)

    def tearDown(self):
        self.store.query("SYSTEM START MERGES")

    def config(self, collector):
        path = os.path.join(self.data, "config.json")
        dead = "http://127.0.0.1:9/"  # discard port: nothing answers, nothing is fetched
        with open(path, "w") as f:
            json.dump({"contentServer": dead, "promotionServer": dead, "documentHost": dead[:-1],
                       "probeSites": [dead], "desktop": {"analyticsCollector": collector}}, f)
        return path

    def lines_on_disk(self):
        with open(os.path.join(self.data, "analytics.jsonl")) as f:
            return [json.loads(l) for l in f if l.strip()]

    def test_KilledMidBatch(self):
        proxy = KillingProxy(self.store.url)
        try:
            config = self.config(proxy.url + INSERT)
            game = Game(self.data, config, self.seed)
            with proxy.lock:
                proxy.victim = game.p
            game.send(*RUNS, "analytics send 1200", "analytics flush", "analytics await 30")
            self.assertEqual(game.p.wait(timeout=120), -signal.SIGKILL, "not killed mid-batch")
            game.p.stdin.close()
            game.p.stdout.close()
            game.err.close()
            written = self.lines_on_disk()
            stored = int(self.store.query("SELECT count() FROM events"))
            self.assertGreater(stored, 0, "the batch did not reach the store before the kill")
            self.assertLess(stored, len(written), "nothing was left to send after the kill")
            self.assertIn("RunEnd", {e["event"] for e in written})

            game = Game(self.data, config, self.seed)
            game.send("analytics flush", "analytics await 30")
            second = game.dump("analytics")
            self.assertEqual(game.quit(), 0)
            self.assertEqual(second["queue"]["unsent"], 0)
        finally:
            proxy.shutdown()
        # The killed batch went in twice; FINAL counts it once. The queue is compacted whenever
        # everything has been acknowledged, so the last id on disk, not the line count, says how
        # many events the first run wrote. The second run can still record and send an event
        # between its dump and its exit (seen once under the sanitizers), so its count is a floor.
        runs = {e["id"].split("-")[0] for e in written}
        self.assertEqual(len(runs), 1, runs)
        first_run = runs.pop()
        first = max(int(e["id"].split("-")[1]) for e in written)
        tops = {r["run"]: int(r["top"]) for r in self.store.rows(
            "SELECT splitByChar('-', id)[1] AS run, max(toUInt64(splitByChar('-', id)[2])) AS top "
            "FROM events FINAL GROUP BY run")}
        self.assertEqual(len(tops), 2, tops)
        self.assertEqual(tops.pop(first_run), first)
        (second_top,) = tops.values()
        self.assertGreaterEqual(second_top, second["count"])
        self.assert_each_once(first + second_top, resent=True)

    def assert_each_once(self, expected, resent):
        raw = int(self.store.query("SELECT count() FROM events"))
        final = self.store.rows("SELECT count() AS n, uniqExact(id) AS u FROM events FINAL")[0]
        self.assertEqual(int(final["n"]), expected)
        self.assertEqual(int(final["u"]), expected)
        if resent:
            self.assertGreater(raw, expected, "no row was sent twice")
        else:
            self.assertEqual(raw, expected)
        # Per run, the sequence numbers run 1..N without a gap: nothing written went missing.
        for run in self.store.rows(
                "SELECT splitByChar('-', id)[1] AS run, count() AS n, "
                "max(toUInt64(splitByChar('-', id)[2])) AS top FROM events FINAL GROUP BY run"):
            self.assertEqual(int(run["n"]), int(run["top"]), run["run"])

    def test_StoreDownThirtySeconds(self):
        game = Game(self.data, self.config(self.store.url + INSERT), self.seed)
        game.send(RUNS[0], "analytics send 100", "analytics await 30")
        before = game.dump("analytics")
        self.assertEqual(before["queue"]["unsent"], 0)
        self.store.stop()
        game.send(RUNS[1], "analytics send 300", "analytics flush", "sleep 30000")
        during = game.dump("analytics")
        self.assertGreater(during["queue"]["unsent"], 0)
        self.assertGreater(during["queue"]["batchesFailed"], 0)
        self.store.start()
        game.send("analytics flush", "analytics await 60")
        after = game.dump("analytics")
        self.assertEqual(game.quit(), 0)
        self.assertEqual(after["queue"]["unsent"], 0)
        self.assertEqual(after["queue"]["rejected"], 0)
        self.assert_each_once(after["count"], resent=False)

    def test_ReportCountsEachFigure(self):
        # Minuet's first two turns from its scene, and deaths placed around the midpoint.
        with open(os.path.join(BINARY_DIR, "content", "Scenes", "Minuet.json")) as f:
            scene = f.read()
        start = scene.index('"TurnChart"')
        times = json.loads(scene[scene.index("[", scene.index('"times"', start)):
                                 scene.index("]", scene.index('"times"', start)) + 1])
        t1, t2 = times[0], times[1]
        mid = (t1 + t2) / 2
        day = 1798761600000  # 2027-01-01 00:00 UTC: 08:00 on the game's day
        rows = [
            ("a-1", day, "GameBoot", "", "", "p1", 0), ("a-2", day, "TermsAccept", "", "", "p1", 0),
            ("a-3", day, "RunEnd", "Level00", "fail", "p1", t1 - 1.0),  # before turn 1: turn 1
            ("a-4", day, "RunEnd", "Level00", "fail", "p1", mid - 0.01),  # turn 1
            ("a-5", day, "Revive", "Level00", "video", "p1", mid + 0.01),  # turn 2
            ("a-6", day, "Revive", "Level00", "life", "p1", t2),  # turn 2
            ("a-7", day, "RunEnd", "Level00", "win", "p1", 60.0),
            ("b-1", day + 86400000, "GameBoot", "", "", "p1", 0),  # back the next day
            ("c-1", day, "GameBoot", "", "", "p2", 0),  # boots, never accepts
            ("a-8", day, "AdRequest", "rewarded", "AdmobRewarded video_get_x", "p1", 0),
            ("a-9", day, "AdRequest", "rewarded", "OurAd video_get_x", "p1", 0),
            ("a-10", day, "AdRequest", "interstitial", "Admob", "p1", 0)]
        lines = [json.dumps({"id": i, "time": t, "event": e, "label": l, "value": v, "player": p,
                             "songTime": st, "percent": 50, "unknown": 1})
                 for i, t, e, l, v, p, st in rows]
        body = "\n".join(lines + lines[2:4]) + "\n"  # two deaths sent twice
        req = urllib.request.Request(self.store.url + INSERT, data=body.encode(), method="POST")
        urllib.request.urlopen(req, timeout=30).read()
        out = os.path.join(self.data, "report")
        tool = os.path.join(BINARY_DIR, "tools", "analytics", "vireon-analytics-report")
        subprocess.run([tool, "--clickhouse", self.store.url, "--out", out], check=True,
                       timeout=120, capture_output=True)
        with open(os.path.join(out, "report.json")) as f:
            r = json.load(f)
        minuet = r["levels"]["Level00"]
        self.assertEqual(minuet["deathsPerTurn"][:3], [2, 2, 0])
        self.assertEqual(sum(minuet["deathsPerTurn"]), 4)
        self.assertEqual((minuet["runs"], minuet["wins"]), (3, 1))
        self.assertEqual(minuet["revives"], {"video": 1, "life": 1})
        self.assertEqual(r["funnel"], {"boot": 2, "terms": 1, "firstRun": 1, "firstWin": 1,
                                       "players": 2})
        self.assertEqual(r["returns"], [{"cohort": "2027-01-01", "players": 2, "day1": 1,
                                         "day7": 0}])
        self.assertEqual(r["ads"]["requests"], {"rewarded": {"AdmobRewarded": 1, "OurAd": 1},
                                                "interstitial": {"Admob": 1}})
        for name in ("index.html", "deaths-Level00.png", "levels.png", "players.png", "ads.png"):
            self.assertGreater(os.path.getsize(os.path.join(out, name)), 1000, name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
