"""The personality parameters (the fifteen, then the search rules, off at 0), the ranges tuning keeps them in, and
reading and writing .per files."""
import re

# name -> (low, high): the values a tuner may give, which are the ranges the
# engine clamps every value to (PERSONALITY_PARAMS in src/eval/personality.h,
# and the min and max of its UCI spin options; tests/tools/tune keeps the two
# equal). Extensions beyond a ply make a checking line grow without end;
# margins and scales far outside these no longer mean what their terms were
# made for.
RANGES = {
    "check_ext": (0, 8),
    "re_capture_ext": (0, 8),
    "pawn_push7_ext": (0, 8),
    "one_reply_ext": (0, 8),
    "mate_threat_ext": (0, 8),
    "horizon_ext": (0, 8),
    "futl_margin": (50, 1000),
    "lazy_margin": (50, 1000),
    "exchange_bonus": (0, 200),
    "bishop_pair_scale": (0, 300),
    "king_safety_scale": (0, 300),
    "mobility_scale": (0, 300),
    "pawn_structure_scale": (0, 300),
    "passed_pawn_scale": (0, 300),
    "rook_on_7th_scale": (0, 300),
    "lmr_table": (0, 200),
    "lmp_count": (0, 30),
    "rfp_margin": (0, 400),
    "futl_plies": (0, 8),
    "futl_growth": (0, 400),
    "see_quiet": (0, 200),
    "see_capture": (0, 400),
    "null_base": (0, 6),
    "null_verify": (0, 40),
    "iid_cut_depth": (0, 40),
    "history_max": (0, 30000),
    "counter_move": (0, 1),
    "cont_history": (0, 1),
    "singular_depth": (0, 40),
}
NAMES = list(RANGES)
# The search rules, off at 0: a file may leave them out.
RULES = NAMES[15:]
PHASES = ["opening", "middlegame", "endgame"]


def read_per(path):
    """name -> value, read as the engine reads it: comment lines dropped,
    then name/value pairs, a later pair winning."""
    values = {}
    words = []
    with open(path, errors="replace") as f:
        for line in f:
            if line[:1] in ("#", "/"):
                continue
            words += line.split()
    k = 0
    while k < len(words):
        if words[k] in RANGES and k + 1 < len(words):
            m = re.match(r"[+-]?\d+", words[k + 1])
            values[words[k]] = int(m.group(0)) if m else 0
            k += 2
        else:
            k += 1
    return values


def per_text(values, comments):
    lines = ["# " + c if c else "#" for c in comments]
    lines += ["%s %d" % (name, values[name]) for name in NAMES if name in values]
    return "\n".join(lines) + "\n"


def write_per(path, values, comments=()):
    with open(path, "w") as f:
        f.write(per_text(values, comments))
