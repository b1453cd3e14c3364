#!/usr/bin/env python3
"""Ratings of many players from the games among them, by maximum likelihood.

    tools/match/ratings.py runs/*.pgn --anchor "sf1500=1500" --anchor "sf2000=2000"

Every game of the PGN files counts once (a draw as half a point); a game that
ended by a fault (Termination "abandoned", "rules infraction", "time
forfeit") or without a result is left out and counted apart. The model is
the Elo curve: a player rated D points above another scores
1 / (1 + 10^(-D/400)) on average. The ratings that make the games most
likely are found by Newton steps on the log-likelihood, with the anchors
held at their given values (with no anchor, the players' mean is 0). A
player who won or lost every game would have no finite rating, so each pair
that met is given one virtual draw (`--prior 0` removes it).

The 95 % interval of each rating comes from parametric bootstrap: the games
are played again many times from the fitted ratings (each pair keeping its
own share of draws), the ratings refitted, and the 2.5th and 97.5th
percentiles kept. With anchors, an interval is relative to them.

The printed table (and `--json FILE`) is the input of a level table: the
fit is reusable by any later calibration.
"""
import argparse
import json
import math
import random
import re
import sys

LN10_400 = math.log(10) / 400.0
FAULTS = {"abandoned", "rules infraction", "time forfeit"}


def expected(d):
    """Expected score at a rating difference of d points."""
    return 1.0 / (1.0 + 10.0 ** (-d / 400.0))


def read_pgn(text):
    """Yields (white, black, result, termination) per game of a PGN text."""
    tags = {}
    for line in text.splitlines():
        m = re.match(r'\s*\[(\w+)\s+"(.*)"\]\s*$', line)
        if m:
            if m.group(1) == "Event" and tags:
                yield tags.get("White"), tags.get("Black"), tags.get("Result", "*"), tags.get("Termination", "")
                tags = {}
            tags[m.group(1)] = m.group(2)
    if tags:
        yield tags.get("White"), tags.get("Black"), tags.get("Result", "*"), tags.get("Termination", "")


class Tally:
    """Points and games per unordered pair of players."""

    def __init__(self):
        self.players = []
        self.index = {}
        self.pairs = {}  # (i, j), i < j -> [games, points of i, draws]
        self.faults = 0
        self.unfinished = 0

    def player(self, name):
        if name not in self.index:
            self.index[name] = len(self.players)
            self.players.append(name)
        return self.index[name]

    def add(self, white, black, result, termination=""):
        if not white or not black or white == black:
            self.unfinished += 1
            return
        if termination in FAULTS:
            self.faults += 1
            return
        points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result)
        if points is None:
            self.unfinished += 1
            return
        i, j = self.player(white), self.player(black)
        if i > j:
            i, j, points = j, i, 1.0 - points
        rec = self.pairs.setdefault((i, j), [0, 0.0, 0])
        rec[0] += 1
        rec[1] += points
        rec[2] += points == 0.5


def fit(n_players, pairs, anchors, prior=1.0, iterations=500):
    """Ratings (list) by Newton steps; pairs maps (i, j) -> (games, points of i).
    anchors maps player index -> fixed rating."""
    r = [anchors.get(k, 0.0) for k in range(n_players)]
    if anchors:
        base = sum(anchors.values()) / len(anchors)
        r = [anchors.get(k, base) for k in range(n_players)]
    free = [k for k in range(n_players) if k not in anchors]
    for _ in range(iterations):
        grad = [0.0] * n_players
        hess = [0.0] * n_players
        for (i, j), (games, points) in pairs.items():
            n = games + prior
            s = points + prior / 2
            p = expected(r[i] - r[j])
            g = (s - n * p) * LN10_400
            h = n * p * (1 - p) * LN10_400 * LN10_400
            grad[i] += g
            grad[j] -= g
            hess[i] += h
            hess[j] += h
        step = 0.0
        for k in free:
            if hess[k] > 0:
                d = max(-200.0, min(200.0, grad[k] / hess[k]))
                r[k] += d
                step = max(step, abs(d))
        if not anchors and free:
            mean = sum(r) / n_players
            r = [x - mean for x in r]
        if step < 1e-6:
            break
    return r


def bootstrap(tally, ratings, anchors, prior, rounds, rng):
    """Percentile intervals of each rating from games replayed by the fit."""
    samples = [[] for _ in tally.players]
    for _ in range(rounds):
        pairs = {}
        for (i, j), (games, _, draws) in tally.pairs.items():
            p = expected(ratings[i] - ratings[j])
            d = min(draws / games, 2 * min(p, 1 - p))
            win = p - d / 2
            points = 0.0
            for _ in range(games):
                u = rng.random()
                points += 1.0 if u < win else 0.5 if u < win + d else 0.0
            pairs[(i, j)] = (games, points)
        for k, x in enumerate(fit(len(tally.players), pairs, anchors, prior)):
            samples[k].append(x)
    out = []
    for s in samples:
        s.sort()
        out.append((s[int(0.025 * (len(s) - 1))], s[int(0.975 * (len(s) - 1))]))
    return out


def connected_to(tally, roots):
    """Players linked by games to any of roots."""
    seen, todo = set(roots), list(roots)
    links = {}
    for i, j in tally.pairs:
        links.setdefault(i, []).append(j)
        links.setdefault(j, []).append(i)
    while todo:
        for k in links.get(todo.pop(), []):
            if k not in seen:
                seen.add(k)
                todo.append(k)
    return seen


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pgn", nargs="+", help="PGN files")
    ap.add_argument("--anchor", action="append", default=[], metavar="NAME=ELO",
                    help="hold this player at this rating (repeatable)")
    ap.add_argument("--prior", type=float, default=1.0, help="virtual draws per pair that met (default 1)")
    ap.add_argument("--bootstrap", type=int, default=200, help="rounds for the 95%% intervals (0: none)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--json", help="also write the table to this file")
    args = ap.parse_args(argv)

    tally = Tally()
    for path in args.pgn:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as e:
            print("ratings: cannot read %s: %s" % (path, e.strerror), file=sys.stderr)
            return 2
        for game in read_pgn(text):
            tally.add(*game)
    if not tally.pairs:
        print("ratings: no finished games in the files", file=sys.stderr)
        return 2
    anchors = {}
    for a in args.anchor:
        name, _, value = a.rpartition("=")
        try:
            rating = float(value)
        except ValueError:
            name = ""
        if not name:
            print("ratings: an anchor is NAME=ELO, not %r" % a, file=sys.stderr)
            return 2
        if name not in tally.index:
            print("ratings: the anchor %s played no game" % name, file=sys.stderr)
            return 2
        anchors[tally.index[name]] = rating
    roots = list(anchors) or [0]
    linked = connected_to(tally, roots)
    if len(linked) < len(tally.players):
        lost = [tally.players[k] for k in range(len(tally.players)) if k not in linked]
        print("ratings: no games link these players to the %s: %s"
              % ("anchors" if anchors else "others", ", ".join(lost)), file=sys.stderr)
        return 2

    pairs = {k: (v[0], v[1]) for k, v in tally.pairs.items()}
    ratings = fit(len(tally.players), pairs, anchors, args.prior)
    intervals = (bootstrap(tally, ratings, anchors, args.prior, args.bootstrap, random.Random(args.seed))
                 if args.bootstrap > 0 else [(x, x) for x in ratings])
    games = [0] * len(tally.players)
    points = [0.0] * len(tally.players)
    for (i, j), (n, s, _) in tally.pairs.items():
        games[i] += n
        games[j] += n
        points[i] += s
        points[j] += n - s
    rows = []
    for k in sorted(range(len(tally.players)), key=lambda k: -ratings[k]):
        rows.append({"name": tally.players[k], "rating": round(ratings[k], 1),
                     "low": round(intervals[k][0], 1), "high": round(intervals[k][1], 1),
                     "games": games[k], "score": round(points[k] / games[k], 4), "anchor": k in anchors})
    print("%-24s %7s %15s %6s %6s" % ("player", "rating", "95% interval", "games", "score"))
    for row in rows:
        span = "anchor" if row["anchor"] else "%.0f..%.0f" % (row["low"], row["high"])
        print("%-24s %7.0f %15s %6d %5.1f%%" % (row["name"], row["rating"], span, row["games"], 100 * row["score"]))
    print("%d games; %d left out as faults, %d unfinished" %
          (sum(v[0] for v in tally.pairs.values()), tally.faults, tally.unfinished))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"players": rows, "faults": tally.faults, "unfinished": tally.unfinished}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
