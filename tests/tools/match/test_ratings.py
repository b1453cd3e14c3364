"""The rating fit: known ratings come back from games played by them."""
import io
import os
import random
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "tools", "match"))
import ratings  # noqa: E402


def pgn_of(games):
    out = []
    for k, (w, b, res, term) in enumerate(games):
        out.append('[Event "t"]\n[Round "%d"]\n[White "%s"]\n[Black "%s"]\n[Result "%s"]\n' % (k, w, b, res))
        if term:
            out.append('[Termination "%s"]\n' % term)
        out.append("\n1. e4 %s\n\n" % res)
    return "".join(out)


def played(true, n, rng, draw=0.3):
    """n games per ordered pair of players with these true ratings."""
    games = []
    names = list(true)
    for a in names:
        for b in names:
            if a == b:
                continue
            p = ratings.expected(true[a] - true[b])
            d = min(draw, 2 * min(p, 1 - p))
            for _ in range(n):
                u = rng.random()
                games.append((a, b, "1-0" if u < p - d / 2 else "1/2-1/2" if u < p + d / 2 else "0-1", ""))
    return games


def run(games, *args):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "g.pgn")
        with open(path, "w") as f:
            f.write(pgn_of(games))
        js = os.path.join(tmp, "out.json")
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            code = ratings.main([path, "--json", js, "--bootstrap", "60"] + list(args))
        table = None
        if code == 0:
            import json
            with open(js) as f:
                table = {row["name"]: row for row in json.load(f)["players"]}
        return code, table, out.getvalue() + err.getvalue()


class RatingFit(unittest.TestCase):
    def test_recovers_a_ladder_around_its_anchors(self):
        true = {"sf1500": 1500, "sf2000": 2000, "mid": 1750, "weak": 1300, "strong": 2200}
        games = played(true, 60, random.Random(7))
        # Faults and unfinished games are set apart, not scored.
        games += [("weak", "strong", "1-0", "time forfeit")] * 50 + [("weak", "strong", "*", "")] * 5
        code, table, text = run(games, "--anchor", "sf1500=1500", "--anchor", "sf2000=2000")
        self.assertEqual(code, 0, text)
        self.assertIn("50 left out as faults, 5 unfinished", text)
        self.assertEqual(table["sf1500"]["rating"], 1500)
        for name, r in true.items():
            row = table[name]
            self.assertLess(abs(row["rating"] - r), 60, (name, row))
            if not row["anchor"]:
                self.assertLess(row["low"], row["rating"])
                self.assertGreater(row["high"], row["rating"])
                self.assertLess(row["high"] - row["low"], 200)

    def test_a_clean_sweep_stays_finite_and_the_mean_is_zero_without_anchors(self):
        games = [("a", "b", "1-0", "")] * 20 + [("b", "c", "1/2-1/2", "")] * 20
        code, table, text = run(games)
        self.assertEqual(code, 0, text)
        self.assertAlmostEqual(sum(r["rating"] for r in table.values()), 0, delta=1)
        self.assertGreater(table["a"]["rating"] - table["b"]["rating"], 300)
        self.assertLess(table["a"]["rating"] - table["b"]["rating"], 1500)

    def test_refusals(self):
        games = [("a", "b", "1-0", ""), ("c", "d", "0-1", "")]
        for args, message in [(["--anchor", "a=1500"], "no games link these players to the anchors: c, d"),
                              (["--anchor", "zz=1500"], "the anchor zz played no game"),
                              (["--anchor", "a=strong"], "an anchor is NAME=ELO")]:
            code, _, text = run(games, *args)
            self.assertEqual(code, 2)
            self.assertIn(message, text)


if __name__ == "__main__":
    unittest.main()
