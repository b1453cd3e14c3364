#!/usr/bin/env python3
"""A stand-in UCI engine for the runner's tests.

  fake_engine.py MODE [MOVE ...]

Plays the given moves in turn (the one for the current position is the
first not yet on the board among the moves it was given, counted by the
game's length), and misbehaves as MODE says once it is asked for a move:
  script   plays its moves, then "0000"
  crash    exits at its first search
  hang     never answers a search
  slow     answers after 1.5 s, whatever its clock
  silent   never answers the handshake
"""
import sys
import time

mode, script = sys.argv[1], sys.argv[2:]
mine = script
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "uci" and mode != "silent":
        print("id name fake-%s" % mode)
        print("uciok")
    elif words[0] == "isready":
        print("readyok")
    elif words[0] == "position":
        played = len(words) - words.index("moves") - 1 if "moves" in words else 0
    elif words[0] == "go":
        if mode == "crash":
            sys.exit(3)
        if mode == "hang":
            continue
        if mode == "slow":
            time.sleep(1.5)
        # Its own moves are every second one of the game, from its first turn.
        move = script[played // 2] if played // 2 < len(script) else "0000"
        print("info depth 1 score cp 0 pv %s" % move)
        print("bestmove %s" % move)
    elif words[0] == "quit":
        break
    sys.stdout.flush()
