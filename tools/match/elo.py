"""Elo difference, its 95% margin and the SPRT log-likelihood ratio of a
win/draw/loss tally, shared by the match tools."""
import math


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / score - 1.0)


def score_and_variance(wins, draws, losses):
    n = wins + draws + losses
    score = (wins + 0.5 * draws) / n
    var = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n
    return score, var


def elo_margin(wins, draws, losses):
    """(Elo difference, 95% margin). The score's interval is carried over to
    Elo through the slope of the Elo curve at the score, which stays finite
    at lopsided scores."""
    n = wins + draws + losses
    if n == 0:
        return 0.0, 0.0
    score, var = score_and_variance(wins, draws, losses)
    se = math.sqrt(var / n)
    p = min(max(score, 0.5 / n), 1 - 0.5 / n)
    return elo(score), 1.96 * se * 400.0 / (math.log(10) * p * (1 - p))


def sprt_llr(wins, draws, losses, elo0, elo1):
    """Log-likelihood ratio of H1 (elo1) against H0 (elo0), by the normal
    approximation of the trinomial score."""
    n = wins + draws + losses
    if n == 0 or wins + losses == 0:
        return 0.0
    score, var = score_and_variance(wins, draws, losses)
    if var <= 0:
        return 0.0
    s0 = 1 / (1 + 10 ** (-elo0 / 400))
    s1 = 1 / (1 + 10 ** (-elo1 / 400))
    return n * (s1 - s0) * (2 * score - s0 - s1) / (2 * var)


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)
