#!/usr/bin/env python3
"""Chess960 perft of talvern against Stockfish, position by position.

Usage: taskset -c CORE tools/perft960.py [--bench PATH] [--stockfish PATH]
           [--depth N] [--starts N] [--random N] [--seed S] [--emit FILE]

Counts every Chess960 start (numbered 0..959 in the usual scheme; --starts
limits how many) and --random positions reached by random legal moves from
random starts, with both programs at --depth plies; the counts must agree.
Stockfish (Debian's, a reference only) walks the random games and writes
their FENs in Shredder form. --emit writes a table of cases for the perft
test: positions whose root moves include castling of each shape (both
wings, king or rook already on its target, king crossing the rook's
square), with Stockfish's count at depth 3.
Builds nothing: `make bench` first (or --bench). Exit code 1 on a mismatch.
"""
import argparse
import os
import random
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def start_position(n):
    """Back rank of Chess960 start n (Scharnagl's numbering; 518 is the standard start)."""
    rank = [None] * 8
    n, b = divmod(n, 4)
    rank[2 * b + 1] = "B"
    n, b = divmod(n, 4)
    rank[2 * b] = "B"
    n, q = divmod(n, 6)
    free = [i for i in range(8) if rank[i] is None]
    rank[free[q]] = "Q"
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][n]
    free = [i for i in range(8) if rank[i] is None]
    for k in knights:
        rank[free[k]] = "N"
    free = [i for i in range(8) if rank[i] is None]
    for i, piece in zip(free, "RKR"):
        rank[i] = piece
    white = "".join(rank)
    files = [chr(ord("A") + i) for i, p in enumerate(rank) if p == "R"]
    rights = files[1] + files[0] + files[1].lower() + files[0].lower()
    return f"{white.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{white} w {rights} - 0 1"


class Stockfish:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("stockfish ended")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def perft(self, fen, moves, depth):
        """Leaf count and the root moves with their counts."""
        self.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go perft {depth}")
        lines = self.until("Nodes searched")
        roots = [l.split(":")[0] for l in lines if ":" in l and not l.startswith("Nodes")]
        return int(lines[-1].split(":")[1]), roots

    def fen(self, fen, moves):
        self.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.send("d")
        return self.until("Fen:")[-1][5:].strip()

    def close(self):
        self.send("quit")
        self.p.wait()


def talvern_perft(bench, fen, depth):
    out = subprocess.run([bench, "perft", fen, str(depth)], capture_output=True, text=True, check=True).stdout
    if "leaves" not in out:
        return None, out.strip()
    return int(out.split(":")[1].split()[0]), ""


def castle_shapes(fen, roots):
    """The shapes of the castling moves among root moves in king-takes-rook form."""
    rows = fen.split()[0].split("/")
    side = fen.split()[1]
    rank = rows[7] if side == "w" else rows[0]
    board = ""
    for c in rank:
        board += "." * int(c) if c.isdigit() else c
    king, rook = ("K", "R") if side == "w" else ("k", "r")
    home = "1" if side == "w" else "8"
    shapes = set()
    for m in roots:
        f, t = m[:2], m[2:4]
        if f[1] != home or t[1] != home or len(m) != 4:
            continue
        kf, rf = ord(f[0]) - 97, ord(t[0]) - 97
        if board[kf] != king or board[rf] != rook:
            continue
        kt, rt = (6, 5) if rf > kf else (2, 3)
        shapes.add("king side" if rf > kf else "queen side")
        if kf == kt:
            shapes.add("king on target")
        if rf == rt:
            shapes.add("rook on target")
        if min(kf, kt) <= rf <= max(kf, kt):
            shapes.add("king crosses rook")
    return shapes


def random_position(sf, rng):
    start = start_position(rng.randrange(960))
    moves = []
    for _ in range(rng.randint(2, 40)):
        _, roots = sf.perft(start, moves, 1)
        if not roots:
            break
        moves.append(rng.choice(roots))
    return sf.fen(start, moves)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", default=os.path.join(ROOT, "build/release/talvern_bench"))
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--depth", type=int, default=4)
    ap.add_argument("--starts", type=int, default=960)
    ap.add_argument("--random", type=int, default=200)
    ap.add_argument("--seed", type=int, default=960)
    ap.add_argument("--emit", help="write a table of test cases here")
    args = ap.parse_args()
    for path, what in ((args.bench, "talvern_bench (make bench)"), (args.stockfish, "stockfish (apt-get install stockfish)")):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {what}: {path}")
    rng = random.Random(args.seed)
    sf = Stockfish(args.stockfish)
    t0 = time.time()
    positions = [("start %d" % n, start_position(n)) for n in range(args.starts)]
    positions += [("random %d" % i, random_position(sf, rng)) for i in range(args.random)]
    t_setup = time.time() - t0
    mismatches, leaves, t_talvern, t_sf = 0, 0, 0.0, 0.0
    shape_count = {}
    cases = {}
    for name, fen in positions:
        a = time.time()
        want, roots = sf.perft(fen, [], args.depth)
        b = time.time()
        got, problem = talvern_perft(args.bench, fen, args.depth)
        c = time.time()
        t_sf += b - a
        t_talvern += c - b
        leaves += want
        if got != want:
            mismatches += 1
            print(f"MISMATCH {name}: talvern {got} stockfish {want} [{fen}] {problem}")
        for shape in castle_shapes(fen, roots):
            shape_count[shape] = shape_count.get(shape, 0) + 1
            if args.emit and len(cases.get(shape, [])) < 6 and name.startswith("random"):
                cases.setdefault(shape, []).append(fen)
    sf_total = time.time() - t0
    print(f"{len(positions)} positions ({args.starts} starts, {args.random} random) at depth {args.depth}: "
          f"{mismatches} mismatches, {leaves} leaves; stockfish {t_sf:.1f} s, talvern {t_talvern:.1f} s "
          f"(process starts included), whole run {sf_total:.1f} s (random games {t_setup:.1f} s)")
    print("root castlings seen: " + ", ".join(f"{k} {v}" for k, v in sorted(shape_count.items())))
    if args.emit:
        seen = set()
        with open(args.emit, "w") as out:
            for shape, fens in sorted(cases.items()):
                for fen in fens:
                    if fen in seen:
                        continue
                    seen.add(fen)
                    n, _ = sf.perft(fen, [], 3)
                    out.write(f'    {{"{fen}", 3, {n}}},  // {shape}\n')
    sf.close()
    sys.exit(1 if mismatches else 0)


if __name__ == "__main__":
    main()
