#!/usr/bin/env python3
"""Tunes personality parameters by SPSA over games of Talvern against itself.

Each iteration shifts every tuned parameter up or down by its step (signs at
random), plays a pair of games from one opening between the shifted-up and
the shifted-down personality, colours exchanged, and moves the parameters
towards the side that scored better. Iterations run in batches over the
cores; after every batch the state (parameters, iteration, tallies, path) is
saved, so an interrupted run started again with the same --out resumes.

  tools/tune/spsa.py --out runs/tune --base personality/default.per \\
      --param king_safety_scale --param mobility_scale=50:200:10 \\
      --param passed_pawn_scale/endgame --iterations 2000 --tc 2+0.02 --concurrency 6

A parameter is NAME[/PHASE][=LOW:HIGH:STEP]; without a range it gets the
whole range of tools/tune/personality_file.py, and its step is a twentieth of
that. A phase (opening, middlegame, endgame) makes the run tune three
personality files, loaded by multi_personality; a parameter without one is
then the same in all three. Values always stay inside their ranges.

Written in --out after every batch: best.per (or best_opening.per,
best_middlegame.per, best_endgame.per), path.csv (every parameter after each
batch) and path.svg (those paths, as steps from the start).
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tools", "match"))
import personality_file as pf  # noqa: E402
import runner  # noqa: E402

ALPHA, GAMMA = 0.602, 0.101  # the usual SPSA decay exponents


def parse_param(text):
    name, _, rng = text.partition("=")
    name, _, phase = name.partition("/")
    if name not in pf.RANGES:
        raise ValueError("no parameter %s" % name)
    if phase and phase not in pf.PHASES:
        raise ValueError("no phase %s (opening, middlegame, endgame)" % phase)
    lo, hi = pf.RANGES[name]
    step = None
    if rng:
        parts = rng.split(":")
        if len(parts) != 3:
            raise ValueError("range is LOW:HIGH:STEP in %s" % text)
        lo, hi, step = int(parts[0]), int(parts[1]), float(parts[2])
        # Never outside the ranges the tuner allows at all.
        lo, hi = max(lo, pf.RANGES[name][0]), min(hi, pf.RANGES[name][1])
    if lo >= hi:
        raise ValueError("empty range in %s" % text)
    return {"key": name + ("/" + phase if phase else ""), "name": name, "phase": phase,
            "low": lo, "high": hi, "step": step if step else (hi - lo) / 20.0}


class Tuner:
    """The SPSA state and its arithmetic; games are played by play_pair, a
    function (plus_files, minus_files, opening, seed) -> (plus score, games,
    faults), so that the state handling can be tested without engines."""

    def __init__(self, out, params=None, base=None, iterations=1000, r_end=0.02, seed=1):
        self.out = out
        self.state_path = os.path.join(out, "state.json")
        if os.path.exists(self.state_path):
            with open(self.state_path) as f:
                self.state = json.load(f)
            if params is not None and [p["key"] for p in params] != [p["key"] for p in self.state["params"]]:
                raise ValueError("%s tunes other parameters; use another --out" % self.state_path)
            return
        os.makedirs(out, exist_ok=True)
        theta = {}
        for p in params:
            phase_base = base[pf.PHASES.index(p["phase"])] if p["phase"] else base[0]
            theta[p["key"]] = float(min(max(phase_base.get(p["name"], p["low"]), p["low"]), p["high"]))
        self.state = {"params": params, "base": base, "iterations": iterations, "r_end": r_end, "seed": seed,
                      "k": 0, "theta": theta, "games": 0, "faults": 0, "plus_score": 0.0,
                      "seconds": 0.0, "path": [[0, 0] + [theta[p["key"]] for p in params]]}

    @property
    def multi(self):
        return any(p["phase"] for p in self.state["params"])

    def gains(self, k):
        """The shift c_k and the update's factor a_k / c_k of iteration k
        (from 1), both in units of each parameter's step: c_k is the step
        itself at the last planned iteration, and the factor r_end there."""
        s = self.state
        n = s["iterations"]
        big_a = 0.1 * n
        c = (n ** GAMMA) / (k ** GAMMA)  # the step itself at the last iteration
        a_end = s["r_end"]
        a = a_end * (big_a + n) ** ALPHA / (big_a + k) ** ALPHA
        return c, a / c

    def values(self, theta):
        """The personality files' values (one dict, or three by phase) for
        parameter values theta (rounded)."""
        s = self.state
        out = []
        for phase_index in range(3 if self.multi else 1):
            v = dict(s["base"][phase_index])
            for p in s["params"]:
                if not p["phase"] or pf.PHASES.index(p["phase"]) == phase_index:
                    v[p["name"]] = int(round(min(max(theta[p["key"]], p["low"]), p["high"])))
            out.append(v)
        return out

    def shifted(self, k, delta):
        c, _ = self.gains(k)
        plus, minus = {}, {}
        for p in self.state["params"]:
            t, d = self.state["theta"][p["key"]], c * p["step"] * delta[p["key"]]
            plus[p["key"]] = min(max(t + d, p["low"]), p["high"])
            minus[p["key"]] = min(max(t - d, p["low"]), p["high"])
        return plus, minus

    def batch(self, size, play_pairs):
        """Plays size iterations (pairs) and applies their updates."""
        s = self.state
        started = time.time()
        jobs = []
        for k in range(s["k"] + 1, s["k"] + 1 + size):
            rng = random.Random("%d-%d" % (s["seed"], k))  # one sequence per iteration: a resumed run replays it
            delta = {p["key"]: rng.choice((-1, 1)) for p in s["params"]}
            plus, minus = self.shifted(k, delta)
            jobs.append((k, delta, self.values(plus), self.values(minus), rng.random()))
        results = play_pairs([(j[2], j[3], j[4]) for j in jobs])
        theta = dict(s["theta"])
        for (k, delta, _, _, _), (score, games, faults) in zip(jobs, results):
            s["games"] += games
            s["faults"] += faults
            if games == 0:
                continue
            # score: points of the shifted-up side, minus the even share.
            result = score - games / 2.0
            s["plus_score"] += score
            _, a = self.gains(k)
            for p in s["params"]:
                key = p["key"]
                theta[key] = min(max(theta[key] + a * p["step"] * result * delta[key], p["low"]), p["high"])
        s["theta"] = theta
        s["k"] += size
        s["seconds"] += time.time() - started
        s["path"].append([s["k"], s["games"]] + [theta[p["key"]] for p in s["params"]])
        self.save()

    def save(self):
        tmp = self.state_path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.state, f, indent=1)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, self.state_path)  # a crash leaves the old state or the new, never half of one
        self.write_outputs()

    def comments(self, phase=None):
        s = self.state
        head = ["Talvern personality tuned by SPSA (tools/tune/spsa.py)%s." % (", %s phase" % phase if phase else ""),
                "%d iterations, %d games (%d faults left out) at %s, %.0f minutes of wall time."
                % (s["k"], s["games"], s["faults"], s.get("tc", "?"), s["seconds"] / 60),
                "Tuned: " + ", ".join("%s %g..%g step %g" % (p["key"], p["low"], p["high"], p["step"])
                                      for p in s["params"]) + "."]
        return head

    def write_outputs(self):
        s = self.state
        files = self.values(s["theta"])
        if self.multi:
            for phase, v in zip(pf.PHASES, files):
                pf.write_per(os.path.join(self.out, "best_%s.per" % phase), v, self.comments(phase))
        else:
            pf.write_per(os.path.join(self.out, "best.per"), files[0], self.comments())
        keys = [p["key"] for p in s["params"]]
        with open(os.path.join(self.out, "path.csv"), "w") as f:
            f.write("iteration,games," + ",".join(keys) + "\n")
            for row in s["path"]:
                f.write(",".join([str(row[0]), str(row[1])] + ["%.3f" % v for v in row[2:]]) + "\n")
        with open(os.path.join(self.out, "path.svg"), "w") as f:
            f.write(path_svg(s["params"], s["path"]))


COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
           "#bcbd22", "#17becf"]


def path_svg(params, path):
    """Each parameter's path over the games played, as its change from the
    start in units of its step (one shared axis, so that small moves show),
    with its current value, start and range in the legend."""
    w, h, left, top, plot_w, plot_h = 900, 440 + 18 * len(params), 60, 20, 800, 360
    last_games = max(path[-1][1], 1)
    moves = [[(row[2 + i] - path[0][2 + i]) / p["step"] for row in path] for i, p in enumerate(params)]
    span = max([1.0] + [abs(v) for m in moves for v in m]) * 1.1
    y_of = lambda v: top + plot_h * (0.5 - v / (2 * span))
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
           'font-size="12">' % (w, h),
           '<rect width="100%" height="100%" fill="white"/>',
           '<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="black"/>' % (left, top, plot_w, plot_h)]
    for frac in (-1, -0.5, 0, 0.5, 1):
        y = y_of(frac * span)
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="%s"/>'
                   % (left, y, left + plot_w, y, "#999" if frac == 0 else "#ddd"))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%+.1f</text>' % (left - 4, y + 4, frac * span))
    out.append('<text x="%d" y="%d" transform="rotate(-90 %d %d)" text-anchor="middle">steps from the start</text>'
               % (14, top + plot_h // 2, 14, top + plot_h // 2))
    out.append('<text x="%d" y="%d">0</text>' % (left, top + plot_h + 16))
    out.append('<text x="%d" y="%d" text-anchor="end">%d</text>' % (left + plot_w, top + plot_h + 16, last_games))
    out.append('<text x="%d" y="%d" text-anchor="middle">games</text>' % (left + plot_w // 2, top + plot_h + 16))
    for i, p in enumerate(params):
        colour = COLOURS[i % len(COLOURS)]
        pts = ["%.1f,%.1f" % (left + plot_w * row[1] / last_games, y_of(m)) for row, m in zip(path, moves[i])]
        out.append('<polyline fill="none" stroke="%s" stroke-width="1.5" points="%s"/>' % (colour, " ".join(pts)))
        ly = top + plot_h + 40 + 18 * i
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="3"/>'
                   % (left, ly - 4, left + 20, ly - 4, colour))
        out.append('<text x="%d" y="%d">%s: %.1f (start %.1f, step %g, range %g..%g)</text>'
                   % (left + 26, ly, p["key"], path[-1][2 + i], path[0][2 + i], p["step"], p["low"], p["high"]))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def game_player(args, engine, openings, work):
    """play_pairs for real games: every pair's two games at once on the pool."""
    limits = runner.Limits(args.tc, args.nodes, 0, args.time_margin, args.hang_timeout)
    adj = runner.Adjudication()
    pool = runner.GamePool(args.concurrency, work)
    counter = [0]

    def write_files(values, tag):
        paths = []
        for i, v in enumerate(values):
            path = os.path.join(work, "%s_%d.per" % (tag, i))
            pf.write_per(path, v)
            paths.append(path)
        return paths

    def play_pairs(pairs):
        futures = []
        for plus, minus, pick in pairs:
            counter[0] += 1
            tag = "pair%d" % counter[0]
            up = runner.EngineSetup("plus", engine, personality=write_files(plus, tag + "_plus"))
            down = runner.EngineSetup("minus", engine, personality=write_files(minus, tag + "_minus"))
            fen = openings[int(pick * len(openings))] if openings else runner.START_FEN
            futures.append([pool.submit(up, down, fen, limits, adj, referee=args.referee, keep_faults=args.faults),
                            pool.submit(down, up, fen, limits, adj, referee=args.referee, keep_faults=args.faults)])
        results = []
        for pair in futures:
            score = games = faults = 0
            for fut in pair:
                rec = fut.result()
                if rec["fault"]:
                    faults += 1
                    print(runner.fault_line(rec), flush=True)
                    continue
                games += 1
                if rec["result"] == "1/2-1/2":
                    score += 0.5
                elif (rec["result"] == "1-0") == (rec["white"] == "plus"):
                    score += 1
            results.append((score, games, faults))
        return results

    return play_pairs, pool


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--out", required=True, help="folder of the run's state and results")
    p.add_argument("--param", action="append", default=[], help="NAME[/PHASE][=LOW:HIGH:STEP]")
    p.add_argument("--base", default=os.path.join(REPO, "personality", "default.per"),
                   help="personality the run starts from (or three, opening:middlegame:endgame)")
    p.add_argument("--iterations", type=int, default=1000, help="planned game pairs (sets the gains' decay)")
    p.add_argument("--r-end", type=float, default=0.02, help="learning rate at the last iteration")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--batch", type=int, default=0, help="pairs per batch (default: the concurrency)")
    p.add_argument("--engine", default=os.path.join(REPO, "build/release/talvern"))
    p.add_argument("--openings", help="EPD/FEN file or PGN of coordinate moves")
    p.add_argument("--tc", default="2+0.02")
    p.add_argument("--nodes", type=int, default=0)
    p.add_argument("--concurrency", type=int, default=min(6, os.cpu_count() or 1))
    p.add_argument("--time-margin", type=int, default=100)
    p.add_argument("--hang-timeout", type=float, default=10.0)
    p.add_argument("--faults", help="folder for transcripts of faulty games")
    p.add_argument("--referee", default=runner.REFEREE)
    args = p.parse_args(argv)
    # A stop by kill (a background job ignores ^C) still ends the running
    # games' engines and keeps what was saved.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    state_exists = os.path.exists(os.path.join(args.out, "state.json"))
    try:
        params = [parse_param(t) for t in args.param] if args.param else None
        if not params and not state_exists:
            raise ValueError("give --param (or --out of a run to resume)")
        base_files = args.base.split(":")
        if len(base_files) not in (1, 3):
            raise ValueError("--base takes one file or three")
        base = [pf.read_per(f) for f in (base_files * 3 if len(base_files) == 1 else base_files)]
        tuner = Tuner(args.out, params, base, args.iterations, args.r_end, args.seed)
    except (ValueError, OSError) as e:
        print("spsa: %s" % e)
        return 2
    tuner.state["tc"] = "nodes %d" % args.nodes if args.nodes else args.tc
    if state_exists:
        print("resuming %s at iteration %d (%d games)" % (tuner.state_path, tuner.state["k"], tuner.state["games"]))
    openings = runner.read_openings(args.openings, args.referee) if args.openings else []
    work = tempfile.mkdtemp(prefix="talvern_spsa_")
    play_pairs, pool = game_player(args, os.path.abspath(args.engine), openings, work)
    size = args.batch or max(1, args.concurrency)
    try:
        while tuner.state["k"] < tuner.state["iterations"]:
            tuner.batch(min(size, tuner.state["iterations"] - tuner.state["k"]), play_pairs)
            s = tuner.state
            print("iteration %d, %d games, %d faults, shifted-up score %.1f%%: %s" % (
                s["k"], s["games"], s["faults"], 100 * s["plus_score"] / max(1, s["games"]),
                " ".join("%s=%.1f" % (k, v) for k, v in s["theta"].items())), flush=True)
    finally:
        pool.close(cancel=True)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
