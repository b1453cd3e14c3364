#!/usr/bin/env bash
# Two short games under the real XBoard, headless, against Phalanx, colours
# alternating, the engine started as a user would (-fcp <binary> -fd <repo>).
# Further arguments go to the match tool (--engine-args "mt 4": the engine's
# command line). Fails on any illegal move, crash, time forfeit or unfinished
# game; exits 77 (skipped) when xboard, xvfb-run, phalanx or python3 are not
# installed.
set -u
binary="$1"
repo="$2"
shift 2
command -v python3 >/dev/null || { echo "python3 not installed"; exit 77; }
exec python3 "$repo/tools/match/match" --engine "$binary" --opponent phalanx \
  --games 2 --parallel 2 --tc 0:05 --inc 0.1 --display 170 "$@"
