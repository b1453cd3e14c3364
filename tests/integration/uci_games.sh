#!/usr/bin/env bash
# Two short games under the real XBoard, headless, with Talvern run as a UCI
# engine through polyglot (xboard -fcp <binary> -fUCI), against Phalanx,
# colours alternating. Fails on any illegal move, crash, time forfeit or
# unfinished game; exits 77 (skipped) when xboard, xvfb-run, polyglot, phalanx
# or python3 are not installed.
set -u
binary="$1"
repo="$2"
command -v python3 >/dev/null || { echo "python3 not installed"; exit 77; }
exec python3 "$repo/tools/match/match" --engine "$binary" --opponent phalanx --uci \
  --games 2 --parallel 2 --tc 0:05 --inc 0.1 --display 190
