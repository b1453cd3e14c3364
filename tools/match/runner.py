#!/usr/bin/env python3
"""Plays engine against engine without a GUI, many games at once.

Each game runs its two engines (UCI or xboard) as child processes and a
referee (talvern-referee, Talvern's own board code) that judges every move:
legality, mate, stalemate, third repetition, fifty moves, bare kings. The
runner keeps the clocks, adjudicates, writes a PGN and prints the first
engine's wins, draws and losses with an Elo difference and its 95% margin as
the games come in. It stops early by SPRT when bounds are given.

  tools/match/runner.py --engine "name=new cmd=build/release/talvern per=personality/tuned.per" \\
      --engine "name=default cmd=build/release/talvern" --openings runs/openings.epd \\
      --games 200 --tc 10+0.1 --concurrency 6 --pgn runs/new.pgn

  tools/match/runner.py --engine "name=talvern cmd=build/release/talvern" \\
      --engine "name=toga cmd=/usr/games/toga2" --tc 10+0.1 --games 200

An engine is described by blank-separated key=value words:
  name=TEXT   shown in the PGN and the tallies
  cmd=PATH    the program; arg=WORD (repeatable) adds a command-line word
  proto=uci|xboard (default uci)
  opt.NAME=VALUE  a UCI option set after the handshake (opt.Hash=16)
  per=FILE[:FILE:FILE]  Talvern only: play with this personality file, or
              with three files (opening, middlegame, endgame) by multi_personality

Rules of play:
  - Clocks: base + increment per move (--tc 10+0.1, seconds); the time an
    engine takes is measured from the line that starts its search to its
    move. A move that arrives more than --time-margin (ms) after the engine's
    clock ran out is a time loss. --nodes N or --depth N play without clocks.
  - Hang: no move within the clock plus --hang-timeout seconds (or
    --hang-timeout alone without clocks) ends the game as a hang.
  - Crash: the engine's process ends or closes its output.
  - Illegal move: the referee does not find the move among the legal ones
    (a promotion must name its man).
  A time loss, hang, crash or illegal move is a fault: written to the PGN
  with its Termination, listed, and left out of the tally.
  - Resignation (xboard "resign") is a normal loss.
  - Adjudication, both engines' reported scores, from White's side:
    dead draw from move --draw-move on when the last --draw-count scores of
    each engine lie within +-(--draw-score) centipawns; clear win when the
    last --win-count scores of each engine give the same side at least
    --win-score centipawns.
  - Openings: each line of an EPD or FEN file, or each game of a PGN of
    coordinate moves (tools/match/make_openings), is played twice, the
    engines exchanging colours.

Exit status: 0 when every game ended properly, 1 when one did not, 2 on a
usage or set-up error.
"""
import argparse
import collections
import concurrent.futures
import datetime
import os
import queue
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import elo as elo_stats  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFEREE = os.path.join(REPO, "build/release/talvern-referee")
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
MATE_SCORE = 100000
# Seconds an engine has to answer "uci" / "isready" / the xboard features.
HANDSHAKE_SECONDS = 10

# Fault kinds and the PGN Termination each is written with.
FAULT_TERMINATION = {"crash": "abandoned", "hang": "abandoned", "illegal": "rules infraction",
                     "time": "time forfeit", "start": "abandoned"}


class Fault(Exception):
    def __init__(self, kind, detail):
        super().__init__(detail)
        self.kind = kind
        self.detail = detail


class Resigned(Exception):
    pass


class EngineSetup:
    def __init__(self, name, cmd, proto="uci", args=(), options=None, personality=None):
        self.name = name
        self.cmd = cmd
        self.proto = proto
        self.args = list(args)
        self.options = dict(options or {})
        self.personality = list(personality or [])  # one or three .per files

    @staticmethod
    def parse(text):
        fields = {"args": [], "options": {}}
        for word in shlex.split(text):
            key, sep, value = word.partition("=")
            if not sep:
                raise ValueError("engine word without '=': %s" % word)
            if key == "arg":
                fields["args"].append(value)
            elif key.startswith("opt."):
                fields["options"][key[4:]] = value
            elif key == "per":
                fields["personality"] = value.split(":")
            elif key in ("name", "cmd", "proto"):
                fields[key] = value
            else:
                raise ValueError("unknown engine key: %s" % key)
        if "cmd" not in fields:
            raise ValueError("engine without cmd=: %s" % text)
        if fields.get("proto", "uci") not in ("uci", "xboard"):
            raise ValueError("proto must be uci or xboard")
        if len(fields.get("personality", [])) not in (0, 1, 3):
            raise ValueError("per= takes one file or three")
        fields.setdefault("name", os.path.basename(fields["cmd"]))
        # The engines run in folders of their own: the path must not be relative.
        found = shutil.which(fields["cmd"]) if os.sep not in fields["cmd"] else fields["cmd"]
        fields["cmd"] = os.path.abspath(found or fields["cmd"])
        return EngineSetup(fields["name"], fields["cmd"], fields.get("proto", "uci"), fields["args"],
                          fields["options"], fields.get("personality"))


def prepare_folder(setup, folder):
    """The engine's working folder: Talvern reads talvern.ini and
    personality/ there and writes its log.txt. A personality given with
    per= is copied in under a name of its own and loaded by a command-line
    command, which runs after talvern.ini."""
    os.makedirs(folder)
    ini = os.path.join(REPO, "talvern.ini")
    if os.path.exists(ini):
        os.symlink(ini, os.path.join(folder, "talvern.ini"))
    if not setup.personality:
        os.symlink(os.path.join(REPO, "personality"), os.path.join(folder, "personality"))
        return []
    own = os.path.join(folder, "personality")
    os.makedirs(own)
    # The start-up file still loads its personality before ours replaces it.
    shipped = os.path.join(REPO, "personality")
    for f in os.listdir(shipped) if os.path.isdir(shipped) else []:
        os.symlink(os.path.join(shipped, f), os.path.join(own, f))
    names = []
    for k, path in enumerate(setup.personality):
        names.append("runner%d" % k)
        shutil.copyfile(path, os.path.join(folder, "personality", names[-1] + ".per"))
    return ["personality", names[0]] if len(names) == 1 else ["multi_personality"] + names


class EngineProcess:
    """An engine as a child process, its output lines read by a thread of
    their own so that every wait has a deadline."""

    def __init__(self, setup, folder):
        self.setup = setup
        self.transcript = collections.deque(maxlen=400)
        extra = prepare_folder(setup, folder)
        cmd = [setup.cmd] + setup.args + extra
        try:
            self.proc = subprocess.Popen(cmd, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                         errors="replace", start_new_session=True)
        except OSError as e:
            raise Fault("start", "cannot start %s: %s" % (setup.cmd, e))
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.proc.stdout:
                self.lines.put(line.rstrip("\r\n"))
        except (OSError, ValueError):
            pass  # closed by stop()
        self.lines.put(None)

    def send(self, text):
        self.transcript.append("> " + text)
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            raise Fault("crash", "%s closed its input" % self.setup.name)

    def read(self, deadline):
        """The next line, waiting until deadline (time.monotonic)."""
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise Fault("hang", "%s sent nothing in time" % self.setup.name)
        if line is None:
            self.lines.put(None)
            code = self.proc.poll()
            raise Fault("crash", "%s ended (exit status %s)" % (self.setup.name, code))
        self.transcript.append("< " + line)
        return line

    def wait_for(self, word, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.read(deadline)
            if line.split()[:1] == [word]:
                return line

    def stop(self):
        try:
            self.send("quit")
        except Fault:
            pass
        try:
            self.proc.wait(timeout=1)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except OSError:
                pass


def parse_score(words, key_at):
    """Centipawns from "score cp X" / "score mate N" at words[key_at]."""
    kind, value = words[key_at + 1], int(words[key_at + 2])
    if kind == "mate":
        return MATE_SCORE - abs(value) if value > 0 else -(MATE_SCORE - abs(value))
    return value


class UciEngine(EngineProcess):
    def start(self):
        self.send("uci")
        self.wait_for("uciok", HANDSHAKE_SECONDS)
        for name, value in self.setup.options.items():
            self.send("setoption name %s value %s" % (name, value))
        self.send("isready")
        self.wait_for("readyok", HANDSHAKE_SECONDS)

    def new_game(self, fen, limits):
        self.fen = fen
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok", HANDSHAKE_SECONDS)

    def think(self, moves, clocks, limits, hang_seconds):
        position = "position startpos" if self.fen == START_FEN else "position fen " + self.fen
        if moves:
            position += " moves " + " ".join(moves)
        self.send(position)
        if limits.nodes:
            go = "go nodes %d" % limits.nodes
        elif limits.depth:
            go = "go depth %d" % limits.depth
        else:
            go = "go wtime %d btime %d winc %d binc %d" % (clocks[0], clocks[1], limits.inc_ms, limits.inc_ms)
        score = None
        self.send(go)
        started = time.monotonic()
        deadline = started + hang_seconds
        while True:
            line = self.read(deadline)
            words = line.split()
            if not words:
                continue
            if words[0] == "info" and "score" in words:
                k = words.index("score")
                if k + 2 < len(words) and words[k + 1] in ("cp", "mate"):
                    try:
                        score = parse_score(words, k)
                    except ValueError:
                        pass
            elif words[0] == "bestmove":
                elapsed = time.monotonic() - started
                return (words[1] if len(words) > 1 else ""), score, elapsed


class XboardEngine(EngineProcess):
    def start(self):
        self.features = {}
        self.send("xboard")
        self.send("protover 2")
        deadline = time.monotonic() + min(2, HANDSHAKE_SECONDS)
        # Engines that know no features answer nothing: two seconds, then on.
        try:
            while True:
                line = self.read(deadline)
                if line.startswith("feature"):
                    for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', line):
                        self.features[key] = value.strip('"')
                        self.send("accepted " + key)
                    if self.features.get("done") == "1":
                        break
        except Fault as e:
            if e.kind != "hang":
                raise

    def new_game(self, fen, limits):
        self.known = 0  # moves of the game the engine has been told or made
        self.send("new")
        self.send("force")
        if limits.nodes:
            pass  # no common xboard command limits nodes: the clock is left unset
        elif limits.depth:
            self.send("sd %d" % limits.depth)
        else:
            base = limits.base_ms // 1000
            self.send("level 0 %d:%02d %s" % (base // 60, base % 60, fmt_seconds(limits.inc_ms)))
        self.send("post")
        self.send("easy")
        if fen == START_FEN:
            pass
        elif self.features.get("setboard") == "1":
            self.send("setboard " + fen)
        else:
            for line in edit_commands(fen):
                self.send(line)

    def think(self, moves, clocks, limits, hang_seconds):
        for m in moves[self.known:]:
            self.send(("usermove " + m) if self.features.get("usermove") == "1" else m)
        side = len(moves) % 2 if self.first_white else 1 - len(moves) % 2
        if not (limits.nodes or limits.depth):
            self.send("time %d" % (clocks[side] // 10))
            self.send("otim %d" % (clocks[1 - side] // 10))
        score = None
        self.send("go")
        started = time.monotonic()
        deadline = started + hang_seconds
        while True:
            line = self.read(deadline)
            words = line.split()
            if not words:
                continue
            if words[0] == "move" and len(words) > 1:
                elapsed = time.monotonic() - started
                self.send("force")
                self.known = len(moves) + 1
                return normal_move(words[1]), score, elapsed
            if words[0] == "resign":
                raise Resigned()
            if len(words) >= 4 and words[0].rstrip(".").isdigit() and re.fullmatch(r"-?\d+", words[1]):
                score = int(words[1])


def edit_commands(fen):
    """The old edit mode for engines without setboard: a dummy move first
    when Black is to move (edit keeps the side to move), then the men. Edit
    mode has no castling field (a king and rook on their first squares may
    castle) and no en-passant square, so a position that needs either is
    refused rather than set up wrong."""
    fields = fen.split()
    rows = fields[0].split("/")
    board = {}
    for r, row in enumerate(rows):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board["abcdefgh"[f] + str(8 - r)] = ch
                f += 1
    implied = "".join(flag for flag, k, rk, rook in (("K", "e1", "h1", "R"), ("Q", "e1", "a1", "R"),
                                                     ("k", "e8", "h8", "r"), ("q", "e8", "a8", "r"))
                      if board.get(k) == ("K" if flag.isupper() else "k") and board.get(rk) == rook) or "-"
    rights = fields[2] if len(fields) > 2 else "-"
    if sorted(implied) != sorted(rights) or (len(fields) > 3 and fields[3] != "-"):
        raise Fault("start", "this engine has no setboard and edit mode cannot give the castling rights or "
                             "en-passant square of " + fen)
    out = ["a2a3"] if len(fields) > 1 and fields[1] == "b" else []
    out += ["edit", "#"]
    for colour in (str.isupper, str.islower):
        out += [ch.upper() + sq for sq, ch in sorted(board.items()) if colour(ch)]
        out.append("c")
    out[-1] = "."
    return out


def normal_move(word):
    """Coordinates written with a dash or capture mark ("e7-e8=Q") as plain
    ones; anything else (SAN) goes to the referee as sent."""
    m = re.fullmatch(r"([a-h][1-8])[-x:]?([a-h][1-8])=?([qrbnQRBN]?)", word)
    return (m.group(1) + m.group(2) + m.group(3).lower()) if m else word


def fmt_seconds(ms):
    return ("%.3f" % (ms / 1000)).rstrip("0").rstrip(".") or "0"


def start_engine(setup, folder):
    engine = (UciEngine if setup.proto == "uci" else XboardEngine)(setup, folder)
    try:
        engine.start()
    except Fault:
        engine.stop()
        raise
    return engine


class Referee:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().rstrip("\n")

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc.wait()
        self.proc.stdout.close()


class Limits:
    def __init__(self, tc=None, nodes=0, depth=0, time_margin_ms=100, hang_seconds=10.0):
        self.nodes, self.depth = nodes, depth
        self.base_ms = self.inc_ms = 0
        if tc and not (nodes or depth):
            base, _, inc = tc.partition("+")
            self.base_ms = int(round(float(base) * 1000))
            self.inc_ms = int(round(float(inc or 0) * 1000))
        self.timed = not (nodes or depth)
        self.time_margin_ms = time_margin_ms
        self.hang_seconds = hang_seconds

    def text(self):
        if self.nodes:
            return "nodes %d" % self.nodes
        if self.depth:
            return "depth %d" % self.depth
        return "%s+%s" % (fmt_seconds(self.base_ms), fmt_seconds(self.inc_ms))


class Adjudication:
    def __init__(self, draw_move=40, draw_count=8, draw_score=10, win_count=4, win_score=1000):
        self.draw_move, self.draw_count, self.draw_score = draw_move, draw_count, draw_score
        self.win_count, self.win_score = win_count, win_score

    def judge(self, scores, move_number):
        """scores: per engine colour, the reported scores from White's side,
        oldest first. A result and reason, or None."""
        if self.win_count and all(len(s) >= self.win_count for s in scores):
            last = [s[-self.win_count:] for s in scores]
            if all(v >= self.win_score for s in last for v in s):
                return "1-0", "adjudicated: both engines score White a clear win"
            if all(v <= -self.win_score for s in last for v in s):
                return "0-1", "adjudicated: both engines score Black a clear win"
        if self.draw_count and move_number >= self.draw_move and all(len(s) >= self.draw_count for s in scores):
            if all(abs(v) <= self.draw_score for s in scores for v in s[-self.draw_count:]):
                return "1/2-1/2", "adjudicated: dead draw by both engines' scores"
        return None


REASON_TEXT = {"checkmate": "checkmate", "stalemate": "stalemate", "repetition": "third repetition",
               "fifty_moves": "fifty-move rule", "insufficient_material": "insufficient material",
               "ply_limit": "game too long for the referee"}


def play_game(white, black, fen, limits, adjudication, work, referee=REFEREE, keep_faults=None):
    """One game; returns its record. white, black: EngineSetup."""
    rec = {"white": white.name, "black": black.name, "fen": fen, "san": [], "moves": [], "notes": [],
           "result": "*", "reason": "", "fault": None, "tc": limits.text()}
    folder = tempfile.mkdtemp(prefix="game_", dir=work)
    ref = Referee(referee)
    engines = [None, None]
    started = time.time()
    try:
        answer = ref.ask("new " + fen)
        if not answer.startswith("ok "):
            rec["fault"] = {"kind": "opening", "side": None, "detail": "bad opening %s: %s" % (fen, answer)}
            return rec
        rec["fen"] = fen = answer[3:]
        white_first = fen.split()[1] == "w"
        for side, setup in enumerate((white, black)):
            try:
                engines[side] = start_engine(setup, os.path.join(folder, "wb"[side]))
                engines[side].first_white = white_first
                engines[side].new_game(fen, limits)
            except Fault as f:
                rec["fault"] = {"kind": f.kind if f.kind != "hang" else "start", "side": side,
                                "detail": "%s did not start: %s" % (setup.name, f.detail)}
                return rec
        clocks = [limits.base_ms, limits.base_ms]
        scores = [[], []]
        side = 0 if white_first else 1
        move_number = int(fen.split()[5])
        while True:
            eng = engines[side]
            hang = (clocks[side] / 1000 if limits.timed else 0) + limits.hang_seconds
            try:
                move, score, elapsed = eng.think(rec["moves"], clocks, limits, hang)
            except Fault as f:
                rec["fault"] = {"kind": f.kind, "side": side, "detail": f.detail}
                break
            except Resigned:
                rec["result"] = "0-1" if side == 0 else "1-0"
                rec["reason"] = "%s resigns" % ("White", "Black")[side]
                break
            used = int(elapsed * 1000)
            if limits.timed and used > clocks[side] + limits.time_margin_ms:
                rec["fault"] = {"kind": "time", "side": side,
                                "detail": "%s lost on time: %d ms used, %d ms left" % (eng.setup.name, used, clocks[side])}
                break
            answer = ref.ask("move " + move)
            if not answer.startswith("legal "):
                rec["fault"] = {"kind": "illegal", "side": side,
                                "detail": "%s played an illegal move: %s" % (eng.setup.name, move or "(none)")}
                break
            _, move, san, result, reason = answer.split(" ", 4)
            rec["moves"].append(move)
            rec["san"].append(san)
            rec["notes"].append("%s/%.2fs" % ("%+.2f" % (score / 100) if score is not None else "-", elapsed))
            if limits.timed:
                clocks[side] = max(0, clocks[side] - used) + limits.inc_ms
            if result != "*":
                rec["result"], rec["reason"] = result, REASON_TEXT.get(reason, reason)
                break
            if score is not None:
                scores[side].append(score if side == 0 else -score)
            if side == 1:
                move_number += 1
            verdict = adjudication.judge(scores, move_number)
            if verdict:
                rec["result"], rec["reason"] = verdict
                break
            side = 1 - side
        return rec
    finally:
        if rec["fault"]:
            # The game is written with the loss of the side at fault.
            if rec["fault"]["side"] is not None:
                rec["result"] = "0-1" if rec["fault"]["side"] == 0 else "1-0"
            rec["reason"] = rec["fault"]["detail"]
            if keep_faults:
                save_transcripts(rec, engines, keep_faults)
        for e in engines:
            if e:
                e.stop()
        ref.close()
        rec["seconds"] = round(time.time() - started, 1)
        shutil.rmtree(folder, ignore_errors=True)


def save_transcripts(rec, engines, folder):
    os.makedirs(folder, exist_ok=True)
    stamp = "%s_%d" % (time.strftime("%H%M%S"), threading.get_ident() % 100000)
    with open(os.path.join(folder, "fault_%s.txt" % stamp), "w") as f:
        f.write("%s - %s from %s: %s\n" % (rec["white"], rec["black"], rec["fen"], rec["reason"]))
        for side, e in enumerate(engines):
            if e:
                f.write("\n== %s (%s)\n%s\n" % (e.setup.name, "wb"[side], "\n".join(e.transcript)))


def pgn_text(rec, round_no):
    tags = [("Event", "Talvern runner"), ("Site", os.uname().nodename), ("Date", datetime.date.today().strftime("%Y.%m.%d")),
            ("Round", str(round_no)), ("White", rec["white"]), ("Black", rec["black"]), ("Result", rec["result"]),
            ("TimeControl", rec["tc"])]
    if rec["fen"] != START_FEN:
        tags += [("SetUp", "1"), ("FEN", rec["fen"])]
    if rec["fault"]:
        tags.append(("Termination", FAULT_TERMINATION.get(rec["fault"]["kind"], "abandoned")))
    elif rec["reason"].startswith("adjudicated"):
        tags.append(("Termination", "adjudication"))
    out = "".join('[%s "%s"]\n' % (k, v.replace('"', "'")) for k, v in tags) + "\n"
    fields = rec["fen"].split()
    number, black = int(fields[5]), fields[1] == "b"
    words = []
    for k, san in enumerate(rec["san"]):
        if k == 0 and black:
            words.append("%d..." % number)
        elif not black:
            words.append("%d." % number)
        words.append(san)
        if k < len(rec.get("notes", [])):
            words.append("{%s}" % rec["notes"][k])  # the mover's own score and its time
        if black:
            number += 1
        black = not black
    words.append("{%s}" % rec["reason"].replace("}", ")"))
    words.append(rec["result"])
    line, lines = "", []
    for w in words:
        if line and len(line) + 1 + len(w) > 79:
            lines.append(line)
            line = w
        else:
            line = (line + " " + w) if line else w
    lines.append(line)
    return out + "\n".join(lines) + "\n\n"


def read_openings(path, referee=REFEREE):
    """FEN texts: one per EPD/FEN line, or one per game of a PGN of
    coordinate moves played out by the referee."""
    with open(path, errors="replace") as f:
        text = f.read()
    if "[Event " in text:
        ref = Referee(referee)
        fens = []
        try:
            for game in re.split(r"\n(?=\[Event )", text):
                if "[Event " not in game:
                    continue
                body = "\n".join(l for l in game.splitlines() if not l.startswith("["))
                start = re.search(r'\[FEN "([^"]*)"\]', game)
                if not ref.ask("new " + (start.group(1) if start else "startpos")).startswith("ok"):
                    continue
                ok = True
                for m in re.findall(r"\b[a-h][1-8][a-h][1-8][qrbn]?\b", body):
                    ok = ok and ref.ask("move " + m).startswith("legal")
                if ok:
                    fens.append(ref.ask("fen")[4:])
        finally:
            ref.close()
        return fens
    fens = []
    for line in text.splitlines():
        f = line.split()
        if len(f) < 4 or line.startswith("#"):
            continue
        counters = f[4:6] if len(f) >= 6 and f[4].isdigit() and f[5].isdigit() else ["0", "1"]
        fens.append(" ".join(f[:4] + counters))
    return fens


def game_pairs(openings, games, first=0):
    """(opening, first engine has White) for the given number of games: each
    opening twice, colours exchanged, from opening number first on."""
    out = []
    k = 0
    while len(out) < games:
        fen = openings[(first + k // 2) % len(openings)] if openings else START_FEN
        out.append((fen, k % 2 == 0))
        k += 1
    return out


class Tally:
    def __init__(self):
        self.wins = self.draws = self.losses = 0
        self.faults = []

    def add(self, rec, first):
        """Scores rec from the side of the engine named first."""
        if rec["fault"]:
            self.faults.append(rec)
            return
        if rec["result"] == "1/2-1/2":
            self.draws += 1
        elif (rec["result"] == "1-0") == (rec["white"] == first):
            self.wins += 1
        else:
            self.losses += 1

    def line(self):
        e, m = elo_stats.elo_margin(self.wins, self.draws, self.losses)
        return "+%d =%d -%d, Elo %+.1f +/- %.1f" % (self.wins, self.draws, self.losses, e, m)


def fault_line(rec):
    return "FAULT (%s): %s - %s, %s" % (rec["fault"]["kind"], rec["white"], rec["black"], rec["fault"]["detail"])


class GamePool:
    """Runs games on a pool of threads, each game one core's worth of work
    (the two engines take turns)."""

    def __init__(self, concurrency, work):
        self.executor = concurrent.futures.ThreadPoolExecutor(max_workers=concurrency)
        self.work = work

    def submit(self, *args, **kw):
        return self.executor.submit(play_game, *args, work=self.work, **kw)

    def close(self, cancel=False):
        self.executor.shutdown(wait=True, cancel_futures=cancel)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", action="append", required=True, help="engine description (twice)")
    p.add_argument("--openings", help="EPD/FEN file or PGN of coordinate moves")
    p.add_argument("--games", type=int, default=2)
    p.add_argument("--first-opening", type=int, default=0, help="index of the first opening used")
    p.add_argument("--until", help="HH:MM: start no game after this time of day (running ones finish)")
    p.add_argument("--tc", default="10+0.1", help="seconds per game + seconds per move")
    p.add_argument("--nodes", type=int, default=0, help="fixed nodes per move (UCI engines)")
    p.add_argument("--depth", type=int, default=0, help="fixed depth per move")
    p.add_argument("--concurrency", type=int, default=min(6, os.cpu_count() or 1))
    p.add_argument("--time-margin", type=int, default=100, help="ms an engine may overstep its clock")
    p.add_argument("--hang-timeout", type=float, default=10.0, help="seconds beyond the clock before a hang")
    p.add_argument("--draw-move", type=int, default=40)
    p.add_argument("--draw-count", type=int, default=8, help="0: no draw adjudication")
    p.add_argument("--draw-score", type=int, default=10)
    p.add_argument("--win-count", type=int, default=4, help="0: no win adjudication")
    p.add_argument("--win-score", type=int, default=1000)
    p.add_argument("--sprt", nargs=4, type=float, metavar=("ELO0", "ELO1", "ALPHA", "BETA"))
    p.add_argument("--pgn", help="PGN file the games are appended to")
    p.add_argument("--faults", help="folder for the engine transcripts of faulty games")
    p.add_argument("--referee", default=REFEREE)
    p.add_argument("--quiet", action="store_true", help="only the final tally")
    args = p.parse_args(argv)
    # A stop by kill (a background job ignores ^C) still ends the running
    # games' engines and keeps what was saved.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        setups = [EngineSetup.parse(t) for t in args.engine]
    except ValueError as e:
        print("runner: %s" % e)
        return 2
    if len(setups) != 2:
        print("runner: give --engine twice")
        return 2
    if setups[0].name == setups[1].name:
        setups[1].name += "-2"
    for s in setups:
        if not shutil.which(s.cmd):
            print("runner: no engine at %s" % s.cmd)
            return 2
    if not os.access(args.referee, os.X_OK):
        print("runner: no referee at %s (run make)" % args.referee)
        return 2
    openings = read_openings(args.openings, args.referee) if args.openings else []
    if args.openings and not openings:
        print("runner: no openings in %s" % args.openings)
        return 2
    limits = Limits(args.tc, args.nodes, args.depth, args.time_margin, args.hang_timeout)
    adj = Adjudication(args.draw_move, args.draw_count, args.draw_score, args.win_count, args.win_score)
    work = tempfile.mkdtemp(prefix="talvern_runner_")
    pool = GamePool(max(1, args.concurrency), work)
    tally = Tally()
    bounds = elo_stats.sprt_bounds(args.sprt[2], args.sprt[3]) if args.sprt else None
    verdict = ""
    done = 0
    futures = []
    stop_at = None
    if args.until:
        hh, mm = args.until.split(":")
        stop_at = datetime.datetime.now().replace(hour=int(hh), minute=int(mm), second=0, microsecond=0)
    for fen, first_white in game_pairs(openings, args.games, args.first_opening):
        w, b = (setups[0], setups[1]) if first_white else (setups[1], setups[0])
        futures.append(pool.submit(w, b, fen, limits, adj, referee=args.referee, keep_faults=args.faults))
    try:
        for fut in concurrent.futures.as_completed(futures):
            if fut.cancelled():
                continue
            rec = fut.result()
            done += 1
            tally.add(rec, setups[0].name)
            if args.pgn:
                with open(args.pgn, "a") as f:
                    f.write(pgn_text(rec, done))
            if rec["fault"]:
                print(fault_line(rec), flush=True)
            line = "%d/%d %s vs %s: %s" % (done, args.games, setups[0].name, setups[1].name, tally.line())
            if bounds:
                llr = elo_stats.sprt_llr(tally.wins, tally.draws, tally.losses, args.sprt[0], args.sprt[1])
                line += ", LLR %.2f [%.2f, %.2f]" % (llr, bounds[0], bounds[1])
                if not verdict and (llr <= bounds[0] or llr >= bounds[1]):
                    verdict = "H1 accepted (elo >= %g)" % args.sprt[1] if llr >= bounds[1] else \
                        "H0 accepted (elo <= %g)" % args.sprt[0]
                    for f in futures:
                        f.cancel()
            if not args.quiet:
                print(line, flush=True)
            if stop_at and datetime.datetime.now() >= stop_at and not verdict:
                verdict = "stopped at %s" % args.until
                for f in futures:
                    f.cancel()
    except KeyboardInterrupt:
        for f in futures:
            f.cancel()
        raise
    finally:
        pool.close(cancel=True)
        shutil.rmtree(work, ignore_errors=True)
    n = tally.wins + tally.draws + tally.losses
    print("%s vs %s, %d games at %s: %s" % (setups[0].name, setups[1].name, n, limits.text(), tally.line()))
    if verdict:
        print(("" if verdict.startswith("stopped") else "SPRT: ") + verdict)
    for rec in tally.faults:
        print(fault_line(rec))
    print("%d faults" % len(tally.faults))
    return 1 if tally.faults else 0


if __name__ == "__main__":
    sys.exit(main())
