#!/usr/bin/env python3
"""Throws random sessions at the engine binary and reports what breaks.

Each round is one session of a kind chosen at random:

  uci      a self-played game under random go limits, with stop, ponderhit,
           isready, quit and garbage lines at random moments, many of them
           several lines in one write (a ponder miss as Polyglot sends it);
  xboard   a self-played game with pondering, move-now, analysis, status
           requests and bursts such as "exit analyze exit", on 1 to 4 threads;
  book     a damaged book.dat (bytes flipped, cut, padded, records shuffled)
           under both protocols, and the book tool reading it;
  bitbase  a damaged table among intact ones: every probe must give the
           intact answer or none (99999), and the search a legal move.

What counts as a finding: a crash or non-zero exit, a session that outlives
its limits (an answer later than its limit plus a slack, no exit after quit),
a missing or extra bestmove/readyok, an illegal move, a wrong bitbase answer.
Each finding is written with the session's input to the findings folder.

  tools/fuzz/fuzz.py ENGINE [--seconds N | --rounds N] [--seed S] [--kinds uci,xboard]

ENGINE is the talvern binary; the book tool, the bitbase library and the
tables are looked for beside it (see --help). Runs until the time or the
round count is used up; the exit status is 1 when anything was found.
"""
import argparse
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SLACK_MS = 1500  # an answer may come this much after its limit on a loaded machine


class Finding(Exception):
    pass


class Engine:
    """The engine as a child process; every write is one os.write."""

    def __init__(self, binary, folder, args=()):
        self.proc = subprocess.Popen([binary] + list(args), cwd=folder, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.out = b""
        self.mark = 0
        self.sent = []

    def write(self, text):
        self.sent.append(text)
        data = text.encode("latin-1")
        try:
            while data:  # bursts stay below the pipe's atomic size
                n = os.write(self.proc.stdin.fileno(), data)
                data = data[n:]
        except (BrokenPipeError, OSError):
            raise Finding("the engine stopped reading its input")

    def read_some(self, timeout):
        """One read: True when output came, False on timeout, None at its end."""
        ready, _, _ = select.select([self.proc.stdout], [], [], max(0.0, timeout))
        if not ready:
            return False
        chunk = os.read(self.proc.stdout.fileno(), 65536)
        if not chunk:
            return None
        self.out += chunk
        return True

    def wait_for(self, needle, timeout_ms, what=None):
        """Waits for needle (bytes or a compiled regex) after the mark; the
        mark moves past it. Returns the match text."""
        deadline = time.monotonic() + timeout_ms / 1000.0
        what = what or needle
        while True:
            if isinstance(needle, bytes):
                at = self.out.find(needle, self.mark)
                if at >= 0:
                    self.mark = at + len(needle)
                    return needle
            else:
                m = needle.search(self.out, self.mark)
                if m:
                    self.mark = m.end()
                    return m.group(0)
            left = deadline - time.monotonic()
            if left <= 0:
                raise Finding("no %s within %d ms" % (what, timeout_ms))
            if self.read_some(left) is None:
                self.proc.wait()
                raise Finding("the engine ended (status %s) before %s" % (self.proc.returncode, what))

    def poll_for(self, needle, timeout_ms):
        """wait_for that answers None instead of finding a fault."""
        try:
            return self.wait_for(needle, timeout_ms)
        except Finding:
            return None

    def wait_exit(self, timeout_ms, what="exit"):
        deadline = time.monotonic() + timeout_ms / 1000.0
        while self.proc.poll() is None:
            if time.monotonic() >= deadline:
                raise Finding("no %s within %d ms" % (what, timeout_ms))
            if self.read_some(0.02) is None:
                try:
                    self.proc.wait(max(0.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    raise Finding("no %s within %d ms" % (what, timeout_ms))
        while self.read_some(0.01):
            pass
        if self.proc.returncode != 0:
            raise Finding("exit status %d" % self.proc.returncode)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout):
            try:
                f.close()
            except OSError:
                pass

    def count(self, needle):
        return self.out.count(needle)


def set_up_folder(work, name, ini_lines=()):
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "personality"))
    shutil.copy(os.path.join(REPO, "personality", "default.per"), os.path.join(folder, "personality"))
    with open(os.path.join(folder, "talvern.ini"), "w") as f:
        f.write("personality default\n" + "".join(line + "\n" for line in ini_lines))
    return folder


# Words for garbage lines. A UCI line is one command, so any word may follow
# a harmless first one; every xboard word is a command, so only those that
# neither search nor end the engine.
UCI_WORDS = ["go", "position", "startpos", "fen", "moves", "e2e4", "stop", "isready", "ponderhit", "wtime",
             "depth", "-1", "99999999999", "searchmoves", "setoption", "name", "value", "Hash", "x", "0000",
             "quit", "8/8/8/8/8/8/8/K6k", "w", "KQkq", "-", "infinite", "Threads", "true"]
XBOARD_WORDS = ["force", "d", "1-0", "*", "{", "}", ".", "?", "e2e4", "E7E8Q", "-1", "0", "99999999999",
                "undo", "sd", "time", "otim", "easy", "result", "setboard", "name", "moves", "history",
                "8/8/8/8/8/8/8/K6k", "w", "-", "accepted", "exit"]


def garbage_line(rng, first_words, words):
    """Random bytes or random words behind a first word that neither starts
    a search nor needs an answer, so that the session's counts still hold."""
    if rng.random() < 0.5:
        text = "".join(chr(rng.randrange(1, 256)) for _ in range(rng.randrange(0, 40)))
        return "zz" + text.replace("\n", " ").replace("\r", " ")
    return " ".join([rng.choice(first_words)] + [rng.choice(words) for _ in range(rng.randrange(0, 7))])


# ---- UCI ----

def uci_go(rng):
    """A go line and how long its answer may take without stop (None: it
    waits for stop or ponderhit)."""
    kind = rng.randrange(7)
    if kind == 0:
        d = rng.randrange(1, 6)
        return "go depth %d" % d, 5000
    if kind == 1:
        t = rng.choice([0, 1, 5, 20, 50])
        return "go movetime %d" % t, t
    if kind == 2:
        n = rng.choice([1, 100, 5000, 30000])
        return "go nodes %d" % n, 300
    if kind == 3:
        w, b = rng.randrange(50, 3000), rng.randrange(50, 3000)
        inc = rng.choice([0, 0, 10, 100])
        return "go wtime %d btime %d winc %d binc %d" % (w, b, inc, inc), max(w, b) + inc
    if kind == 4:
        return "go infinite", None
    w = rng.randrange(500, 5000)
    return "go ponder wtime %d btime %d" % (w, w), None


def uci_round(binary, work, rng, log):
    folder = set_up_folder(work, "uci", ["ht 4"])
    e = Engine(binary, folder)
    log.append(e)
    e.write("uci\n")
    e.wait_for(b"uciok\n", 5000)
    moves = []
    gos = readies = 0
    threads = rng.choice([1, 1, 2, 4])
    e.write("setoption name Threads value %d\nsetoption name Hash value %d\n" % (threads, rng.randrange(1, 9)))

    def position():
        return "position startpos" + (" moves " + " ".join(moves) if moves else "") + "\n"

    def take_bestmove(limit_ms, played=True):
        """The answer to a go; played: the game goes on with it (a GUI that
        searches the same position again abandons it)."""
        got = e.wait_for(re.compile(rb"bestmove (\S+)[^\n]*\n"), limit_ms + SLACK_MS, "bestmove")
        move = got.split()[1].decode("latin-1")
        if not played:
            return
        if move == "0000" or len(moves) > 300:
            moves.clear()
            e.write("ucinewgame\n")
        elif not re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?", move):
            raise Finding("malformed bestmove %r" % move)
        else:
            moves.append(move)

    for _ in range(rng.randrange(5, 40)):
        step = rng.random()
        go, limit = uci_go(rng)
        if step < 0.55:
            e.write(position() + go + "\n")
            gos += 1
            if limit is not None:
                take_bestmove(limit)
                continue
            time.sleep(rng.choice([0, 0.001, 0.01, 0.05]))
            action = rng.randrange(5)
            if action == 0 and "ponder" in go:
                e.write("ponderhit\n")
                take_bestmove(int(go.split()[3]))
            elif action == 1:
                e.write("isready\n")
                readies += 1
                e.wait_for(b"readyok\n", 1000, "readyok during a search")
                e.write("stop\n")
                take_bestmove(0)
            elif action == 2:
                # A ponder miss in one write: stop, the real position and a
                # new ponder search, its ponderhit right behind.
                e.write("stop\n" + position() + "go ponder wtime 2000 btime 2000\nponderhit\n")
                gos += 1
                take_bestmove(0, played=False)
                take_bestmove(2000)
            elif action == 3:
                # stop, a new search and its stop, isready: all in one write.
                e.write("stop\n" + position() + "go infinite\nstop\nisready\n")
                gos += 1
                readies += 1
                take_bestmove(0, played=False)
                take_bestmove(0)
                e.wait_for(b"readyok\n", SLACK_MS, "readyok after the bestmoves")
            else:
                e.write("stop\n")
                take_bestmove(0)
        elif step < 0.7:
            k = rng.randrange(1, 4)
            e.write("isready\n" * k)
            readies += k
            for _ in range(k):
                e.wait_for(b"readyok\n", SLACK_MS, "readyok")
        elif step < 0.8:
            e.write(garbage_line(rng, ["zz", "position", "setoption", "debug", "register"], UCI_WORDS) + "\n")
        elif step < 0.85:
            # quit behind a search in the same write, the pipe left open
            e.write(position() + rng.choice(["go infinite\nstop\ngo infinite\nquit\n", "go infinite\nquit\n",
                                             "go ponder wtime 1000 btime 1000\nquit\n"]))
            e.wait_exit(SLACK_MS, "exit after quit behind a search")
            return
        else:
            e.write(rng.choice(["ucinewgame\n", "setoption name Threads value %d\n" % rng.choice([1, 2, 4]),
                                "stop\n", "ponderhit\n", "debug on\n"]))
            if rng.random() < 0.3:
                moves.clear()
    e.write("isready\n")
    readies += 1
    e.wait_for(b"readyok\n", SLACK_MS, "readyok at the end")
    e.write("quit\n")
    e.wait_exit(SLACK_MS, "exit after quit")
    if e.count(b"bestmove ") != gos:
        raise Finding("%d go lines, %d bestmoves" % (gos, e.count(b"bestmove ")))
    if e.count(b"readyok\n") != readies:
        raise Finding("%d isready, %d readyok" % (readies, e.count(b"readyok\n")))
    if b"info string illegal move" in e.out:
        raise Finding("a bestmove of the engine was refused as illegal")


# ---- xboard ----

def typed(move):
    """The engine's long algebraic move (Ng1-f3, e7-e8=Q, Ke1-g1) as a GUI types it."""
    m = re.fullmatch(r"[KQRBN]?([a-h][1-8])[-x]([a-h][1-8])(?:=([QRBN]))?", move)
    if not m:
        raise Finding("malformed move %r" % move)
    return m.group(1) + m.group(2) + (m.group(3) or "").lower()


def check_legal(binary, work, played):
    """Replays the moves in force mode: an illegal one is an unknown command."""
    folder = set_up_folder(work, "referee")
    e = Engine(binary, folder)
    try:
        e.write("xboard\nforce\n" + "".join(m + "\n" for m in played) + "quit\n")
        e.wait_exit(20000)
        if b"Error (unknown command)" in e.out:
            bad = re.search(rb"Error \(unknown command\): (\S+)", e.out).group(1).decode("latin-1")
            raise Finding("illegal move %s in the game %s" % (bad, " ".join(played)))
    finally:
        e.kill()
        shutil.rmtree(folder, ignore_errors=True)


def xboard_round(binary, work, rng, log):
    folder = set_up_folder(work, "xboard")
    e = Engine(binary, folder)
    log.append(e)
    e.write("xboard\nprotover 2\nmt %d\nnew\n%s\nst 1\n" % (rng.choice([1, 2, 4]), rng.choice(["hard", "easy"])))
    played = []
    move_re = re.compile(rb"\nmove (\S+)\n")
    for _ in range(rng.randrange(3, 25)):
        step = rng.random()
        if step < 0.5:
            e.write(rng.choice(["sd %d\n" % rng.randrange(1, 5), "st 1\n"]) + "go\n")
            if rng.random() < 0.4:
                time.sleep(rng.choice([0, 0.005, 0.05]))
                e.write(rng.choice(["?\n", ".\n", "?\n.\n", ".\n?\n"]))
            played.append(typed(e.wait_for(move_re, 1000 + SLACK_MS, "move").split()[1].decode("latin-1")))
            e.mark -= 1  # the newline ending the move line starts the next match
            # A move that ends the game comes with its result line; the engine
            # then waits for a new game.
            if e.poll_for(re.compile(rb"\n(?:1-0|0-1|1/2-1/2) \{[^\n]*\n"), 20):
                e.mark -= 1
                check_legal(binary, work, played)
                e.write("force\nnew\n")
                played.clear()
        elif step < 0.65:
            e.write(rng.choice(["analyze\n", "analyze\n.\n"]))
            time.sleep(rng.choice([0, 0.01, 0.05]))
            e.write(rng.choice(["exit\n", "exit\nanalyze\nexit\n", ".\nexit\n", "exit\nanalyze\n.\nexit\n"]))
            e.write("pht 1\n")
            e.wait_for(b"pht 65536\n", SLACK_MS, "the marker answer behind the analysis")
        elif step < 0.75:
            e.write("force\n" + garbage_line(rng, ["zz", "d", "result", "name"], XBOARD_WORDS) + "\nforce\nnew\n")
            played.clear()
        elif step < 0.8:
            e.write(rng.choice(["new\n", "force\nundo\n", "remove\n", "name quit New\n", "name A B\n"]))
            e.write("force\nnew\n")
            played.clear()
        elif step < 0.85:
            # While pondering: a burst that ends with quit.
            e.write(rng.choice(["quit\n", "?\nquit\n", "exit\nanalyze\nquit\n", "force\nquit\n"]))
            e.wait_exit(SLACK_MS, "exit after quit")
            break
        else:
            e.write("pht 1\n")
            e.wait_for(b"pht 65536\n", 1000 + SLACK_MS, "the marker answer while pondering")
        if len(played) > 200:
            e.write("force\nnew\n")
            played.clear()
    else:
        e.write("force\nquit\n")
        e.wait_exit(SLACK_MS, "exit after quit")
    e.kill()
    # Moves made before a new or a quit cannot be replayed in one list;
    # those of the last game can.
    check_legal(binary, work, played)


# ---- damaged book ----

BOOK_CACHE = {}


def base_book(binary, work):
    if "book" in BOOK_CACHE:
        return BOOK_CACHE["book"]
    tool = os.path.join(os.path.dirname(binary), "talvern-book")
    out = os.path.join(work, "base_book.dat")
    polyglot = "/usr/share/games/gnuchess/book.bin"
    if os.path.exists(polyglot):
        cmd = [tool, "import", out, polyglot, "--max-ply", "12"]
    else:
        pgn = os.path.join(work, "base.pgn")
        lines = ["e4 e5 Nf3 Nc6 Bb5 a6", "d4 d5 c4 e6 Nc3 Nf6", "e4 c5 Nf3 d6 d4 cxd4", "c4 e5 Nc3 Nf6 g3 d5"]
        with open(pgn, "w") as f:
            for k, line in enumerate(lines * 3):
                f.write('[Event "f"]\n[Result "1-0"]\n\n%s 1-0\n\n' % " ".join(
                    ("%d. %s" % (i // 2 + 1, w)) if i % 2 == 0 else w for i, w in enumerate(line.split()))
                )
        cmd = [tool, "build", out, pgn, "--min-games", "1"]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    BOOK_CACHE["book"] = (tool, open(out, "rb").read() if os.path.exists(out) else b"")
    return BOOK_CACHE["book"]


def damage(data, rng):
    data = bytearray(data)
    how = rng.randrange(6)
    if how == 0 and data:
        for _ in range(rng.randrange(1, 60)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif how == 1:
        del data[rng.randrange(len(data) + 1):]
    elif how == 2:
        data += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
    elif how == 3 and len(data) > 32:
        at = rng.randrange(len(data) - 16)
        data[at:at + rng.randrange(1, 4096)] = bytes(rng.randrange(1, 4096))
    elif how == 4 and len(data) >= 32:
        # whole records moved about: an order the reader may rely on breaks
        for _ in range(rng.randrange(1, 20)):
            a, b = rng.randrange(len(data) // 16) * 16, rng.randrange(len(data) // 16) * 16
            data[a:a + 16], data[b:b + 16] = data[b:b + 16], data[a:a + 16]
    else:
        data = bytearray(bytes(rng.randrange(256) for _ in range(rng.randrange(0, 2000))))
    return bytes(data)


def book_round(binary, work, rng, log):
    tool, good = base_book(binary, work)
    folder = set_up_folder(work, "book")
    bad = damage(good, rng)
    with open(os.path.join(folder, "book.dat"), "wb") as f:
        f.write(bad)
    shown = subprocess.run([tool, "show", os.path.join(folder, "book.dat")], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
    if shown.returncode < 0:
        raise Finding("the book tool died with signal %d reading a damaged book" % -shown.returncode)
    if rng.random() < 0.5:
        e = Engine(binary, folder)
        log.append(e)
        e.write("xboard\nnew\nbook\nbook on\nsd 2\ngo\n")
        played = [typed(e.wait_for(re.compile(rb"\nmove (\S+)\n"), 5000, "move").split()[1].decode("latin-1"))]
        e.write("force\nbook\nquit\n")
        e.wait_exit(SLACK_MS)
        check_legal(binary, work, played)
    else:
        e = Engine(binary, folder)
        log.append(e)
        e.write("uci\nsetoption name OwnBook value true\n")
        moves = []
        for _ in range(6):
            e.write("position startpos moves %s\ngo depth 2\n" % " ".join(moves))
            got = e.wait_for(re.compile(rb"bestmove (\S+)"), 5000, "bestmove").split()[1].decode("latin-1")
            if got == "0000":
                break
            moves.append(got)
        e.write("position startpos moves %s\nquit\n" % " ".join(moves))
        e.wait_exit(SLACK_MS)
        if b"info string illegal move" in e.out:
            raise Finding("a book move was refused as illegal")


# ---- damaged bitbase ----

def random_endgame(rng, men):
    """A position with the men of a table (king first for each side) and
    white or black to move; some are illegal, and both runs refuse those alike."""
    squares = rng.sample(range(64), len(men))
    board = [["1"] * 8 for _ in range(8)]
    for man, sq in zip(men, squares):
        rank, file = divmod(sq, 8)
        if man in "Pp" and rank in (0, 7):
            rank = rng.randrange(1, 7)
        board[rank][file] = man
    rows = []
    for rank in range(7, -1, -1):
        row = re.sub(r"1+", lambda m: str(len(m.group(0))), "".join(board[rank]))
        rows.append(row)
    return "/".join(rows) + " " + rng.choice("wb") + " - -"


def table_men(name):
    white, black = name[1:].split("k", 1) if "k" in name[1:] else (name[1:], "")
    return "K" + white.upper() + "k" + black


def bitbase_round(binary, work, rng, log, tables):
    library = os.path.join(os.path.dirname(binary), "egbbso.so")
    names = sorted(n[:-5] for n in os.listdir(tables) if n.endswith(".egbb"))
    small = [n for n in names if os.path.getsize(os.path.join(tables, n + ".egbb")) < 5 << 20]
    victim = rng.choice(small)
    good_dir = os.path.join(work, "egbb_good")
    if not os.path.isdir(good_dir):
        os.makedirs(good_dir)
        os.symlink(library, os.path.join(good_dir, "egbbso.so"))
        for n in names:
            os.symlink(os.path.join(tables, n + ".egbb"), os.path.join(good_dir, n + ".egbb"))
    bad_dir = os.path.join(work, "egbb_bad")
    shutil.rmtree(bad_dir, ignore_errors=True)
    os.makedirs(bad_dir)
    for n in os.listdir(good_dir):
        if n != victim + ".egbb":
            os.symlink(os.readlink(os.path.join(good_dir, n)), os.path.join(bad_dir, n))
    with open(os.path.join(tables, victim + ".egbb"), "rb") as f:
        data = f.read()
    with open(os.path.join(bad_dir, victim + ".egbb"), "wb") as f:
        f.write(damage(data, rng))
    # Positions of the damaged table and of the endings it leads to.
    fens = [random_endgame(rng, table_men(victim)) for _ in range(40)]
    fens += [random_endgame(rng, table_men(rng.choice(small))) for _ in range(10)]
    script = "xboard\nforce\n" + "".join("setboard %s\nscore\n" % f for f in fens)

    def scores(egbb):
        folder = set_up_folder(work, "bitbase_" + os.path.basename(egbb), ["egbb_path " + egbb + "/"])
        e = Engine(binary, folder)
        log.append(e)
        e.write(script + "quit\n")
        e.wait_exit(30000)
        shutil.rmtree(folder, ignore_errors=True)
        # One score line per position: a refused set-up keeps the one before.
        return re.findall(rb"(?:bitbase_score|score) = (-?\d+)", e.out)

    want, got = scores(good_dir), scores(bad_dir)
    if len(want) != len(got):
        raise Finding("%d answers from intact tables, %d with %s damaged" % (len(want), len(got), victim))
    for fen, w, g in zip(fens, want, got):
        if g != w and g != b"99999":
            raise Finding("%s damaged: %s scored %s, intact %s" % (victim, fen, g.decode(), w.decode()))
    # And a search through the damaged table still plays a legal move.
    folder = set_up_folder(work, "bitbase_search", ["egbb_path " + bad_dir + "/"])
    e = Engine(binary, folder)
    log.append(e)
    e.write("xboard\nforce\nsetboard %s\nsd 4\ngo\n" % fens[0])
    out = e.poll_for(re.compile(rb"\nmove (\S+)\n|Error[^\n]*\n|\d-\d [^\n]*\n|1/2-1/2[^\n]*\n"), 10000) or b""
    if not out:
        # A set-up where the side to move is mated or stalemated gets no
        # move and no result line (a set-up is not judged): then the move
        # list is empty.
        e.write("moves\npht 1\n")
        listed = e.wait_for(re.compile(rb"(?s).*?pht 65536\n"), SLACK_MS, "the move list")
        if listed.strip() != b"pht 65536":
            raise Finding("no move within 10000 ms in %s, which has legal moves" % fens[0])
    e.write("quit\n")
    e.wait_exit(SLACK_MS)
    if out.startswith(b"\nmove "):
        e2 = Engine(binary, set_up_folder(work, "bitbase_referee"))
        e2.write("xboard\nforce\nsetboard %s\n%s\nquit\n" % (fens[0], typed(out.split()[1].decode())))
        e2.wait_exit(5000)
        if b"Error" in e2.out:
            raise Finding("illegal move %s in %s with %s damaged" % (out.split()[1].decode(), fens[0], victim))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("engine")
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--rounds", type=int, default=0, help="stop after this many rounds (0: only the time)")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--kinds", default="uci,xboard,book,bitbase")
    p.add_argument("--tables", default=os.path.join(REPO, "build", "egbb-tables"),
                   help="generated bitbase tables (make test makes some)")
    p.add_argument("--findings", default="fuzz-findings", help="folder for the sessions that found something")
    args = p.parse_args()
    engine = os.path.abspath(args.engine)
    args.tables = os.path.abspath(args.tables)  # the links to the tables are made elsewhere
    seed = args.seed if args.seed is not None else int(time.time())
    kinds = args.kinds.split(",")
    if "bitbase" in kinds and not (os.path.isdir(args.tables) and
                                   os.path.exists(os.path.join(os.path.dirname(engine), "egbbso.so"))):
        print("no bitbase tables in %s or no egbbso.so beside the engine: bitbase rounds skipped" % args.tables)
        kinds.remove("bitbase")
    work = tempfile.mkdtemp(prefix="talvern_fuzz_")
    start = time.monotonic()
    rounds, found = 0, 0
    tally = {k: 0 for k in kinds}
    print("fuzzing %s, seed %d, kinds %s" % (engine, seed, ",".join(kinds)), flush=True)
    try:
        while time.monotonic() - start < args.seconds and (args.rounds == 0 or rounds < args.rounds):
            rng = random.Random(seed * 1000003 + rounds)
            kind = rng.choice(kinds)
            log = []
            try:
                if kind == "uci":
                    uci_round(engine, work, rng, log)
                elif kind == "xboard":
                    xboard_round(engine, work, rng, log)
                elif kind == "book":
                    book_round(engine, work, rng, log)
                else:
                    bitbase_round(engine, work, rng, log, args.tables)
            except (Finding, subprocess.TimeoutExpired) as problem:
                found += 1
                os.makedirs(args.findings, exist_ok=True)
                name = os.path.join(args.findings, "%s-%d-%d.txt" % (kind, seed, rounds))
                with open(name, "wb") as f:
                    f.write(("%s round %d (seed %d): %s\n" % (kind, rounds, seed, problem)).encode())
                    for e in log:
                        f.write(b"\n==== sent ====\n" + "".join(e.sent).encode("latin-1"))
                        f.write(b"\n==== received ====\n" + e.out)
                print("FOUND in %s round %d: %s (%s)" % (kind, rounds, problem, name), flush=True)
            finally:
                for e in log:
                    e.kill()
                for entry in os.listdir(work):
                    if not entry.startswith(("base", "egbb_good")):
                        shutil.rmtree(os.path.join(work, entry), ignore_errors=True)
            tally[kind] += 1
            rounds += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d rounds in %.0f s (%s), %d findings" % (
        rounds, time.monotonic() - start, ", ".join("%s %d" % kv for kv in tally.items()), found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
