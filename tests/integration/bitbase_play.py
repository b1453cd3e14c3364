#!/usr/bin/env python3
"""Endings under the real XBoard with the engine's bitbases: from won
positions the engine mates a defending Phalanx within the fifty-move rule, and
from drawn ones it holds the draw.

  bitbase_play.py ENGINE REPO LIBRARY TABLES [--parallel N] [--keep DIR]

LIBRARY is the built egbbso.so, TABLES the folder of generated tables. Exits 0
when every game ended as expected, 1 when one did not, 77 (skipped) when
XBoard, xvfb-run, Phalanx or the tables are missing.
"""
import argparse
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

# (name, FEN, engine plays White, expected result for the engine)
GAMES = [
    ("KQK", "8/8/3k4/8/8/8/8/Q3K3 w - - 0 1", True, "win"),
    ("KRK", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", True, "win"),
    ("KBNK", "8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1", True, "win"),      # mate in 29
    ("KPK", "8/8/8/3k4/8/8/2PK4/8 w - - 0 1", True, "win"),
    ("KQKR", "8/2k5/8/8/8/2r5/8/K2Q4 w - - 0 1", True, "win"),     # mate in 30
    ("KRKP", "8/8/8/8/1p6/5k2/8/K5R1 w - - 0 1", True, "win"),
    ("KRKR", "3rk3/8/8/8/8/8/8/4KR2 w - - 0 1", True, "draw"),
    # Bishop of the wrong colour for the rook's pawn: the king in the corner holds.
    ("KBPK", "7k/8/8/7P/8/8/4B3/4K3 b - - 0 1", False, "draw"),
]
# The endings of these games and those they lead into.
NEEDED = ["kqk", "krk", "kbk", "knk", "kpk", "kbnk", "kqkr", "krkr", "krkp", "kbpk", "kqkp",
          "kqkq", "krkb", "krkn"]


def load_match_tools(repo):
    path = os.path.join(repo, "tools", "match", "match")
    loader = importlib.machinery.SourceFileLoader("talvern_match", path)
    module_found = importlib.util.spec_from_loader("talvern_match", loader)
    module = importlib.util.module_from_spec(module_found)
    loader.exec_module(module)
    return module


def main():
    p = argparse.ArgumentParser()
    p.add_argument("engine")
    p.add_argument("repo")
    p.add_argument("library")
    p.add_argument("tables")
    p.add_argument("--parallel", type=int, default=4)
    p.add_argument("--tc", default="0:10")
    p.add_argument("--inc", default="0.1")
    p.add_argument("--display", type=int, default=190)
    p.add_argument("--keep")
    args = p.parse_args()
    args.repo = os.path.abspath(args.repo)
    match = load_match_tools(args.repo)

    missing = [t for t in (match.XBOARD, shutil.which("xvfb-run") or "xvfb-run", "/usr/games/phalanx")
               if not os.path.exists(t)]
    if missing:
        print("not installed: " + " ".join(missing))
        return 77
    absent = [n for n in NEEDED if not os.path.exists(os.path.join(args.tables, n + ".egbb"))]
    if absent or not os.path.exists(args.library):
        print("bitbases not generated: " + " ".join(absent or [args.library]))
        return 77

    work = tempfile.mkdtemp(prefix="talvern_endings_")
    bitbases = os.path.join(work, "egbb") + "/"
    os.makedirs(bitbases)
    os.symlink(os.path.abspath(args.library), bitbases + "egbbso.so")
    for name in os.listdir(args.tables):
        if name.endswith(".egbb"):
            os.symlink(os.path.abspath(os.path.join(args.tables, name)), bitbases + name)

    def start(index, game):
        name, fen, white, _ = game
        folder = os.path.join(work, "%d-%s" % (index, name))
        os.makedirs(folder)
        os.symlink(os.path.join(args.repo, "talvern.ini"), os.path.join(folder, "talvern.ini"))
        os.symlink(os.path.join(args.repo, "personality"), os.path.join(folder, "personality"))
        with open(os.path.join(folder, "start.fen"), "w") as f:
            f.write(fen + "\n")
        display = match.claim_display(args.display)
        cmd = ["xvfb-run", "-n", str(display), "-s", "-screen 0 800x600x16", match.XBOARD, "-noGUI",
               "-fcp", "%s egbb_path %s" % (os.path.abspath(args.engine), bitbases), "-fd", folder,
               "-scp", "/usr/games/phalanx", "-sd", folder,
               "-mg", "1", "-tc", args.tc, "-inc", args.inc, "-lpf", "start.fen", "-lpi", "1",
               "-sgf", os.path.join(folder, "games.pgn"), "-autoflag", "-matchPause", "1000",
               "-debug", "-xponder"]
        if not white:
            cmd += ["-firstPlaysBlack", "true"]
        log = open(os.path.join(folder, "xboard.out"), "w")
        proc = subprocess.Popen(cmd, cwd=folder, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        return {"proc": proc, "folder": folder, "log": log, "display": display, "game": game,
                "pgn": os.path.join(folder, "games.pgn"), "started": time.time()}

    m, s = (args.tc.split(":") + ["0"])[:2]
    limit = 2 * (float(m) * 60 + float(s)) + 2 * 150 * float(args.inc) + 30
    pending = list(enumerate(GAMES))
    running, finished = [], []
    while pending or running:
        while pending and len(running) < args.parallel:
            running.append(start(*pending.pop(0)))
        time.sleep(1)
        for w in list(running):
            done = (match.count_results(w["pgn"]) >= 1 or match.results_sent(w["folder"]) or
                    w["proc"].poll() is not None or time.time() - w["started"] > limit)
            if done:
                time.sleep(2)  # let the PGN be written
                match.stop_worker(w)
                running.remove(w)
                finished.append(w)

    failures = 0
    for w in sorted(finished, key=lambda w: w["folder"]):
        name, fen, white, expected = w["game"]
        result, comment = "*", "no result"
        try:
            games = match.parse_pgn(open(w["pgn"], errors="replace").read())
        except OSError:
            games = []
        if games:
            result, comment = games[0][2], games[0][3]
        else:
            sent = match.results_sent(w["folder"])
            if sent:
                result, comment = sent[0]
        want = {"win": "1-0" if white else "0-1", "draw": "1/2-1/2"}[expected]
        ok = result == want and not any(word in comment.lower() for word in match.FAULT_WORDS)
        failures += not ok
        print("%-5s %-4s %-8s %-7s {%s}%s" % (name, expected, result, "ok" if ok else "WRONG",
                                             comment, "" if ok else "  " + fen))
    if args.keep:
        shutil.copytree(work, args.keep, dirs_exist_ok=True, symlinks=True)
    shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (len(finished) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
