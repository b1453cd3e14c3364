"""The SPSA tuner's arithmetic and its state across an interrupted run."""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(REPO, "tools", "tune"))
import personality_file as pf  # noqa: E402
import spsa  # noqa: E402

BASE = pf.read_per(os.path.join(REPO, "personality", "default.per"))
ENGINE = os.environ.get("TALVERN_ENGINE", os.path.join(REPO, "build", "release", "talvern"))


def toy_pairs(pairs):
    """The shifted-up side wins a pair when its king safety scale is nearer
    150 than the other's: a landscape with one peak the tuner must climb."""
    out = []
    for plus, minus, _ in pairs:
        up, down = abs(plus[0]["king_safety_scale"] - 150), abs(minus[0]["king_safety_scale"] - 150)
        out.append((2.0 if up < down else 0.0 if up > down else 1.0, 2, 0))
    return out


class Interrupted(Exception):
    pass


class Tuning(unittest.TestCase):
    def params(self, *texts):
        return [spsa.parse_param(t) for t in texts]

    def test_parameters_and_ranges(self):
        p = spsa.parse_param("mobility_scale/endgame=50:200:10")
        self.assertEqual((p["key"], p["low"], p["high"], p["step"]), ("mobility_scale/endgame", 50, 200, 10))
        # A range wider than the tuner allows is cut to it.
        wide = spsa.parse_param("check_ext=-5:40:1")
        self.assertEqual((wide["low"], wide["high"]), pf.RANGES["check_ext"])
        for bad in ["no_such_param", "check_ext/lategame", "check_ext=1:2", "check_ext=4:4:1"]:
            with self.subTest(bad), self.assertRaises(ValueError):
                spsa.parse_param(bad)

    def test_climbs_and_stays_in_range(self):
        with tempfile.TemporaryDirectory() as out:
            t = spsa.Tuner(out, self.params("king_safety_scale=0:300:20", "check_ext=0:8:1"), [BASE] * 3,
                           iterations=300, r_end=0.05)
            seen = []

            def watch(pairs):
                for plus, minus, _ in pairs:
                    for v in (plus[0], minus[0]):
                        seen.append((v["king_safety_scale"], v["check_ext"]))
                return toy_pairs(pairs)

            while t.state["k"] < 300:
                t.batch(6, watch)
            self.assertLess(abs(t.state["theta"]["king_safety_scale"] - 150), 20)
            self.assertTrue(all(0 <= k <= 300 and 0 <= c <= 8 for k, c in seen))
            best = pf.read_per(os.path.join(out, "best.per"))
            self.assertEqual(best["king_safety_scale"], round(t.state["theta"]["king_safety_scale"]))
            self.assertEqual(best["futl_margin"], BASE["futl_margin"])  # untuned values kept
            with open(os.path.join(out, "path.csv")) as f:
                rows = f.read().splitlines()
            self.assertEqual(rows[0], "iteration,games,king_safety_scale,check_ext")
            self.assertEqual(len(rows), 1 + 1 + 50)
            with open(os.path.join(out, "path.svg")) as f:
                self.assertEqual(f.read().count("<polyline"), 2)

    def test_interrupted_run_resumes_where_it_stopped(self):
        params = self.params("king_safety_scale=0:300:20", "passed_pawn_scale/endgame=0:300:20")
        with tempfile.TemporaryDirectory() as whole, tempfile.TemporaryDirectory() as broken:
            t = spsa.Tuner(whole, params, [BASE] * 3, iterations=60)
            for _ in range(10):
                t.batch(6, toy_pairs)

            t = spsa.Tuner(broken, params, [BASE] * 3, iterations=60)
            calls = [0]

            def dies_in_fourth_batch(pairs):
                calls[0] += 1
                if calls[0] == 4:
                    raise Interrupted()
                return toy_pairs(pairs)

            with self.assertRaises(Interrupted):
                for _ in range(10):
                    t.batch(6, dies_in_fourth_batch)
            with open(os.path.join(broken, "state.json")) as f:
                self.assertEqual(json.load(f)["k"], 18)  # three whole batches saved, the fourth lost
            # A new process: only the folder carries over.
            t = spsa.Tuner(broken, params, [BASE] * 3, iterations=60)
            while t.state["k"] < 60:
                t.batch(6, toy_pairs)
            with open(os.path.join(whole, "state.json")) as a, open(os.path.join(broken, "state.json")) as b:
                sa, sb = json.load(a), json.load(b)
            self.assertEqual(sa["theta"], sb["theta"])
            self.assertEqual(sa["path"], sb["path"])
            # Three personalities, the endgame one with its own passed pawns.
            files = [pf.read_per(os.path.join(broken, "best_%s.per" % ph)) for ph in pf.PHASES]
            self.assertEqual(files[0]["passed_pawn_scale"], BASE["passed_pawn_scale"])
            self.assertEqual(files[2]["passed_pawn_scale"], round(sb["theta"]["passed_pawn_scale/endgame"]))
            self.assertEqual({f["king_safety_scale"] for f in files}, {round(sb["theta"]["king_safety_scale"])})
            with self.assertRaises(ValueError):
                spsa.Tuner(broken, self.params("mobility_scale"), [BASE] * 3)


if __name__ == "__main__":
    unittest.main()


class Ranges(unittest.TestCase):
    def test_the_engine_clamps_to_the_tuner_ranges(self):
        """The engine's spin options, read from its uci handshake, give every
        parameter the range the tuner keeps it in."""
        if not os.access(ENGINE, os.X_OK):
            self.skipTest("no engine at %s" % ENGINE)
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "personality"))
            with open(os.path.join(REPO, "personality", "default.per")) as src, \
                    open(os.path.join(folder, "personality", "default.per"), "w") as dst:
                dst.write(src.read())
            with open(os.path.join(folder, "talvern.ini"), "w") as f:
                f.write("personality default\nht 1\ngui_features on\n")
            out = subprocess.run([ENGINE], input="uci\nquit\n", capture_output=True, text=True, cwd=folder,
                                 timeout=60).stdout
        spins = {m.group(1): (int(m.group(3)), int(m.group(4)), int(m.group(2))) for m in
                 re.finditer(r"option name (\S+) type spin default (-?\d+) min (-?\d+) max (-?\d+)", out)}
        self.assertEqual({name: spins.get(name, (None, None, None))[:2] for name in pf.NAMES}, pf.RANGES)
        self.assertEqual({name: spins[name][2] for name in pf.NAMES}, dict(BASE, **{r: 0 for r in pf.RULES}))

    def test_shipped_personalities_lie_inside_the_ranges(self):
        for path in glob.glob(os.path.join(REPO, "personality", "*.per")):
            values = pf.read_per(path)
            self.assertEqual(sorted(set(values) - set(pf.RULES)), sorted(set(pf.NAMES) - set(pf.RULES)), path)
            for name, value in values.items():
                low, high = pf.RANGES[name]
                self.assertTrue(low <= value <= high, "%s: %s %d" % (path, name, value))
