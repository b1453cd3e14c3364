"""The match runner's referee and its handling of misbehaving engines."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(REPO, "tools", "match"))
import runner  # noqa: E402

REFEREE = os.environ.get("TALVERN_REFEREE", runner.REFEREE)
FAKE = os.path.join(HERE, "fake_engine.py")


def referee_answers(fen, moves):
    script = "new %s\n" % fen + "".join("move %s\n" % m for m in moves) + "quit\n"
    out = subprocess.run([REFEREE], input=script, capture_output=True, text=True, timeout=20).stdout
    return out.splitlines()


def fake(name, mode, *moves):
    return runner.EngineSetup(name, sys.executable, args=[FAKE, mode] + list(moves))


class RefereeEndings(unittest.TestCase):
    # (what, FEN, moves, last answer)
    CASES = [
        ("fool's mate", "startpos", "f2f3 e7e5 g2g4 d8h4", "legal d8h4 Qh4# 0-1 checkmate"),
        ("scholar's mate", "startpos", "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7",
         "legal h5f7 Qxf7# 1-0 checkmate"),
        ("stalemate", "k7/8/8/8/8/8/8/1Q5K w - - 0 1", "b1b6", "legal b1b6 Qb6 1/2-1/2 stalemate"),
        ("third repetition", "startpos", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         "legal f6g8 Ng8 1/2-1/2 repetition"),
        ("two repetitions only", "startpos", "g1f3 g8f6 f3g1 f6g8", "legal f6g8 Ng8 * -"),
        ("fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", "a1a2", "legal a1a2 Ra2 1/2-1/2 fifty_moves"),
        ("mate on the hundredth ply wins", "k7/8/1K6/8/8/8/8/7R w - - 99 80", "h1h8",
         "legal h1h8 Rh8# 1-0 checkmate"),
        ("bare kings", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", "legal e1d2 Kxd2 1/2-1/2 insufficient_material"),
        ("king and bishop", "4k3/8/8/8/8/8/3r4/4KB2 w - - 0 1", "e1d2", "legal e1d2 Kxd2 1/2-1/2 insufficient_material"),
        ("rook is enough", "4k3/8/8/8/8/8/3n4/4K2R w - - 0 1", "e1d2", "legal e1d2 Kxd2 * -"),
        ("promotion", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q", "legal a7a8q a8=Q+ * -"),
        ("underpromotion to bare material", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8n",
         "legal a7a8n a8=N 1/2-1/2 insufficient_material"),
        ("promotion must name its man", "7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8", "illegal"),
        ("en passant", "startpos", "e2e4 a7a6 e4e5 d7d5 e5d6", "legal e5d6 exd6 * -"),
        ("en passant only at once", "startpos", "e2e4 a7a6 e4e5 d7d5 h2h3 h7h6 e5d6", "illegal"),
        ("castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "legal e1g1 O-O * -"),
        ("castling through check", "4k3/8/8/8/8/5r2/8/4K2R w K - 0 1", "e1g1", "illegal"),
        ("castling out of check", "4k3/8/8/8/8/4r3/8/4K2R w K - 0 1", "e1g1", "illegal"),
        ("castling into check", "4k3/8/8/8/8/6r1/8/4K2R w K - 0 1", "e1g1", "illegal"),
        ("no move leaves the king in check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d1", "illegal"),
        ("SAN from an xboard engine", "startpos", "Nf3", "legal g1f3 Nf3 * -"),
        ("nonsense", "startpos", "e2e9", "illegal"),
    ]

    def test_endings_and_rules(self):
        for what, fen, moves, last in self.CASES:
            with self.subTest(what):
                self.assertEqual(referee_answers(fen, moves.split())[-1], last)

    def test_bad_set_ups_are_refused(self):
        for fen in ["8/8/8/8/8/8/8/K7 w - - 0 1",            # one king
                    "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",         # pawn on the eighth rank
                    "4k3/8/8/8/8/8/8/4K2r b - - 0 1"]:        # side not to move in check
            with self.subTest(fen):
                self.assertTrue(referee_answers(fen, [])[0].startswith("error"))

    def test_fen_after_moves(self):
        out = subprocess.run([REFEREE], input="new startpos\nmove e2e4\nfen\nmove c7c5\nmove e4e5\nmove d7d5\nfen\n",
                             capture_output=True, text=True, timeout=20).stdout.splitlines()
        # No black pawn can take on e3, so no en-passant square is written; d6 can be.
        self.assertEqual(out[2], "fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
        self.assertEqual(out[-1], "fen rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3")


class Games(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        runner.HANDSHAKE_SECONDS = 2
        self.adj = runner.Adjudication(draw_count=0, win_count=0)

    def play(self, white, black, fen=runner.START_FEN, tc="1+0", hang=2.0):
        return runner.play_game(white, black, fen, runner.Limits(tc, hang_seconds=hang), self.adj,
                                self.work, referee=REFEREE)

    def test_a_mate_is_a_normal_result_and_written_to_pgn(self):
        rec = self.play(fake("w", "script", "f2f3", "g2g4"), fake("b", "script", "e7e5", "d8h4"))
        self.assertEqual((rec["result"], rec["reason"], rec["fault"]), ("0-1", "checkmate", None))
        pgn = runner.pgn_text(rec, 1)
        self.assertRegex(pgn.replace("\n", " "), r"1\. f3 \{\+0\.00/[0-9.]+s\} e5 \{[^}]*\} 2\. g4 \{[^}]*\} "
                                                  r"Qh4# \{[^}]*\} \{checkmate\} 0-1")
        tally = runner.Tally()
        tally.add(rec, "b")
        self.assertEqual((tally.wins, tally.draws, tally.losses), (1, 0, 0))

    def test_a_game_from_a_position_with_black_to_move(self):
        fen = "4k3/8/8/8/8/8/r7/4K3 b - - 10 30"
        rec = self.play(fake("w", "script", "e1d1"), fake("b", "script", "a2a1"), fen=fen)
        self.assertEqual(rec["san"], ["Ra1+"])  # White's scripted e1d1 stays in check: a fault
        self.assertIn('[FEN "%s"]' % fen, runner.pgn_text(rec, 1))
        self.assertIn("30... Ra1+", runner.pgn_text(rec, 1))

    def test_misbehaviour_is_a_fault_not_a_result(self):
        good = fake("good", "script", "e2e4", "d2d4", "g1f3")
        # (what, engine, fault, clock, seconds beyond it before a hang)
        cases = [("illegal", fake("bad", "script", "e7e4"), "illegal", "5+0", 5),
                 ("crash", fake("bad", "crash"), "crash", "5+0", 5),
                 ("hang", fake("bad", "hang"), "hang", "0.5+0", 1),
                 ("time", fake("bad", "slow", "e7e5"), "time", "1+0", 5),
                 ("silent at start", fake("bad", "silent"), "start", "5+0", 5)]
        for what, bad, kind, tc, hang in cases:
            with self.subTest(what):
                rec = self.play(good, bad, tc=tc, hang=hang)
                self.assertEqual((rec["fault"]["kind"], rec["fault"]["side"]), (kind, 1))
                self.assertEqual(rec["result"], "1-0")  # the PGN gives the offender the loss
                tally = runner.Tally()
                tally.add(rec, "good")
                self.assertEqual((tally.wins + tally.draws + tally.losses, len(tally.faults)), (0, 1))
                self.assertIn("[Termination", runner.pgn_text(rec, 1))

    def test_adjudication(self):
        adj = runner.Adjudication(draw_move=40, draw_count=2, draw_score=10, win_count=2, win_score=500)
        self.assertEqual(adj.judge([[600, 700], [650, 900]], 20)[0], "1-0")
        self.assertEqual(adj.judge([[-600, -700], [-650, -900]], 20)[0], "0-1")
        self.assertIsNone(adj.judge([[600, 700], [650, 100]], 20))  # the engines disagree
        self.assertIsNone(adj.judge([[0, 5], [-3, 0]], 39))        # too early for a draw
        self.assertEqual(adj.judge([[0, 5], [-3, 0]], 40)[0], "1/2-1/2")
        self.assertIsNone(adj.judge([[0, 50], [-3, 0]], 40))


class Openings(unittest.TestCase):
    def test_epd_fen_and_pgn_of_moves(self):
        with tempfile.TemporaryDirectory() as d:
            epd = os.path.join(d, "o.epd")
            with open(epd, "w") as f:
                f.write("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - id \"x\";\n"
                        "4k3/8/8/8/8/8/8/4K2R w K - 3 40\n")
            self.assertEqual(runner.read_openings(epd, REFEREE),
                             ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                              "4k3/8/8/8/8/8/8/4K2R w K - 3 40"])
            pgn = os.path.join(d, "o.pgn")
            with open(pgn, "w") as f:
                f.write('[Event "Opening 1"]\n[Result "*"]\n\n1. e2e4 c7c5 2. g1f3 *\n')
            self.assertEqual(runner.read_openings(pgn, REFEREE),
                             ["rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"])
        pairs = runner.game_pairs(["a", "b"], 5)
        self.assertEqual(pairs, [("a", True), ("a", False), ("b", True), ("b", False), ("a", True)])
        self.assertEqual(runner.game_pairs(["a", "b"], 2, first=1), [("b", True), ("b", False)])

    def test_edit_mode_set_up_for_engines_without_setboard(self):
        # (FEN, the commands, or None when edit mode cannot express it)
        cases = [("4k3/8/8/8/8/8/r7/4K3 b - - 10 30", ["a2a3", "edit", "#", "Ke1", "c", "Ra2", "Ke8", "."]),
                 ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                  ["edit", "#", "Ra1", "Ke1", "Rh1", "c", "Ra8", "Ke8", "Rh8", "."]),
                 ("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", None),   # rights lost, men at home
                 ("4k2r/8/8/8/8/8/8/4K3 w k - 0 1", ["edit", "#", "Ke1", "c", "Ke8", "Rh8", "."]),
                 ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", None)]   # an en-passant square
        for fen, commands in cases:
            with self.subTest(fen):
                if commands is None:
                    with self.assertRaises(runner.Fault):
                        runner.edit_commands(fen)
                else:
                    self.assertEqual(runner.edit_commands(fen), commands)


if __name__ == "__main__":
    unittest.main()
