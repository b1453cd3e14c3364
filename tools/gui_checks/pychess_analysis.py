#!/usr/bin/python3
"""PyChess's own UCI engine layer analysing with the engine, as its GUI
does: the engine class starts the engine in analysis mode, and the board
changes many times in a row, so that searches are stopped before their first
line. The analysis must keep updating for the last position.

  tools/gui_checks/pychess_analysis.py ENGINE SOURCE_FOLDER

The engine runs in a temporary folder with the talvern.ini and personality/
of SOURCE_FOLDER. Exit status 0 when the analysis keeps updating, 1 when it
stops, 77 without PyChess (Debian package pychess, read by the system's
python3, which the script turns to when another python3 runs it)."""
import asyncio
import os
import shutil
import sys
import tempfile

SYSTEM_PYTHON = "/usr/bin/python3"
sys.path.insert(0, "/usr/lib/python3/dist-packages")
try:
    from pychess.Players.UCIEngine import UCIEngine
    from pychess.System.SubProcess import SubProcess
    from pychess.Utils.Board import Board
    from pychess.Utils.Move import parseAny
    from pychess.Utils.const import ANALYZING, NORMALCHESS, WHITE
    from pychess.Variants import variants
except ImportError as e:
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    print("pychess not installed: %s" % e)
    sys.exit(77)

CHANGES = 30  # board changes in a row, each a stop and a new search


async def check(engine_path, folder):
    proc = SubProcess(engine_path, args=[], warnwords=("illegal", "error", "exception"), cwd=folder)
    await proc.start()
    engine = UCIEngine(proc, WHITE, 2, "check")
    engine.setName("engine")
    updates = []
    engine.connect("analyze", lambda _e, lines: updates.append([l for l in lines if l]))

    def options(e):
        e.setOptionAnalyzing(ANALYZING)
        e.setOptionVariant(variants[NORMALCHESS])

    engine.connect("readyForOptions", options)
    engine.prestart()
    ready, dead = asyncio.Event(), set()
    engine.start(ready, dead)
    await asyncio.wait_for(ready.wait(), 20)
    if dead:
        print("the engine did not start")
        return 1
    await asyncio.sleep(0.3)

    # Back and forth between the start position and 1. e4, as fast as the
    # engine class lets the searches go.
    start = Board(setup=True)
    after_e4 = start.move(parseAny(start, "e2e4"))
    for k in range(CHANGES):
        engine.setBoard(after_e4 if k % 2 == 0 else start)
        await asyncio.sleep(0)
    final_ply = (after_e4 if (CHANGES - 1) % 2 == 0 else start).ply
    seen = len(updates)
    await asyncio.sleep(1.5)
    parser = engine.parse_line_task
    if parser.done() and parser.exception():
        print("PyChess's engine parser died: %r" % parser.exception())
        return 1
    fresh = [u for u in updates[seen:] if u and u[0][0] == final_ply]
    print("%d analysis updates, %d for the last position after %d changes" % (len(updates), len(fresh), CHANGES))
    return 0 if fresh else 1


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    folder = tempfile.mkdtemp(prefix="talvern_pychess_")
    shutil.copy(os.path.join(sys.argv[2], "talvern.ini"), folder)
    shutil.copytree(os.path.join(sys.argv[2], "personality"), os.path.join(folder, "personality"))
    loop = asyncio.new_event_loop()
    code = loop.run_until_complete(check(os.path.abspath(sys.argv[1]), folder))
    shutil.rmtree(folder, ignore_errors=True)
    sys.stdout.flush()
    # PyChess's own tasks do not take a cancel: leave them to the exit, and
    # the engine to the end of its input.
    os._exit(code)


if __name__ == "__main__":
    main()
