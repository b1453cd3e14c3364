#include "driver/uci_protocol.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "driver/personality_choice.h"
#include "driver/protocol.h"
#include "driver/strength_option.h"
#include "driver/time_control.h"
#include "driver/uci_limits.h"
#include "driver/uci_parse.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/threads.h"

namespace {

constexpr const char* AUTHOR = "the Talvern developers";
constexpr int CURRMOVE_AFTER_MS = 1000;  // currmove lines only once a search has run this long

// Coordinate notation, as UCI writes every move: e2e4, e1g1, e7e8q; with
// UCI_Chess960 castling is the king taking its own rook (e1h1).
void uci_move_text(Move move, char* out) {
  if (!move) {
    std::strcpy(out, "0000");
    return;
  }
  if (game_state.chess960) chess960_coordinate_text(game, move, out);
  else coordinate_text(move, out);
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

// "score cp X" or "score mate N": N moves to mate, negative when the side to
// move is the one mated. The side mated at distance ply scores
// 100 * ply - 9900 (MATE_PLY_STEP per ply). With the GUI features a bitbase
// win whose distance is not exact is a large cp score, as GUIs show
// tablebase wins, never a mate that drifts from depth to depth.
int append_score(char* out, size_t room, int score) {
  if ((score > MATE_BOUND || score < -MATE_BOUND) && (!gui_features || is_exact_mate(score))) {
    int ply = (MATE_SCORE - MATE_PLY_STEP - std::abs(score)) / MATE_PLY_STEP;
    int moves = (std::max(ply, 1) + 1) / 2;
    return std::snprintf(out, room, "score mate %d", score > 0 ? moves : -moves);
  }
  return std::snprintf(out, room, "score cp %d", score);
}

std::string_view first_word(const std::string& line) {
  constexpr const char* SPACE = " \t\r\n";
  size_t at = line.find_first_not_of(SPACE);
  if (at == std::string::npos) return {};
  size_t end = line.find_first_of(SPACE, at);
  return std::string_view(line).substr(at, end == std::string::npos ? std::string::npos : end - at);
}

int hash_megabytes() { return int(std::max<uint64_t>(1, tt_bytes() >> 20)); }

// How a personality is named in the combo: with the GUI features on, no
// choice may read as a keyword of the option line.
std::string combo_label(const std::string& name) { return personality_label(name, !gui_features); }

class UciProtocol : public Protocol {
 public:
  bool run_input(std::string& text) override {
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::vector<std::string> words = uci_words(text.substr(at, end - at));
      at = end + 1;
      if (!words.empty() && !run_command(words)) return false;
    }
    return true;
  }

  void on_thinking_line(const ThinkingLine& t) override {
    ++lines_reported_;
    if (t.line_number <= 1) {
      best_line_length_ = std::min(t.pv_length, 2);
      for (int k = 0; k < best_line_length_; ++k) best_line_[k] = t.pv[k];
    }
    // With the GUI features a line that says nothing new (the end of an
    // iteration whose best line has not changed) is not repeated.
    if (gui_features && repeats_last_line(t)) return;
    // A mate is shown only at a distance the search has proved: a mate
    // score that is a fail-high or fail-low bound waits for the exact line.
    if (gui_features && t.bound != BOUND_EXACT && (t.score > MATE_BOUND || t.score < -MATE_BOUND)) return;
    char line[240 + PV_PRINT_MAX * 8];
    int len = std::snprintf(line, sizeof line, "info depth %d ", t.depth);
    if (gui_features) len += std::snprintf(line + len, sizeof line - len, "seldepth %d ", std::max(t.seldepth, t.depth));
    if (t.line_number > 0) len += std::snprintf(line + len, sizeof line - len, "multipv %d ", t.line_number);
    len += append_score(line + len, sizeof line - len, t.score);
    if (gui_features && t.bound != BOUND_EXACT)
      len += std::snprintf(line + len, sizeof line - len, t.bound == BOUND_LOWER ? " lowerbound" : " upperbound");
    const long long nps = (long long)(t.nodes * 1000 / uint64_t(t.elapsed_ms > 0 ? t.elapsed_ms : 1));
    len += std::snprintf(line + len, sizeof line - len, " time %d nodes %" PRIu64 " nps %lld", t.elapsed_ms, t.nodes, nps);
    if (gui_features)
      len += std::snprintf(line + len, sizeof line - len, " hashfull %d tbhits %" PRIu64, tt_hashfull(), t.tbhits);
    len += std::snprintf(line + len, sizeof line - len, " pv");
    for (int k = 0; k < t.pv_length && k < PV_PRINT_MAX && len < int(sizeof line) - 8; ++k) {
      char text[8];
      uci_move_text(t.pv[k], text);
      len += std::snprintf(line + len, sizeof line - len, " %s", text);
    }
    print("%s\n", line);
  }

  // After the first second, the root move being searched and its number.
  void on_root_move(int depth, Move move, int number, int elapsed_ms) override {
    if (!gui_features || elapsed_ms < CURRMOVE_AFTER_MS) return;
    char text[8];
    uci_move_text(move, text);
    print("info depth %d currmove %s currmovenumber %d\n", depth, text, number);
  }

  void on_statistics(const SearchStatistics& s) override {
    const long long nps = (long long)(s.nodes * 1000 / uint64_t(s.elapsed_ms > 0 ? s.elapsed_ms : 1));
    print("info time %d nodes %" PRIu64 " nps %lld\n", s.elapsed_ms, s.nodes, nps);
  }

  // Runs on the polling search thread. isready and ponderhit are answered on
  // the spot; everything else (stop first of all) ends the search and is run
  // once the search has answered its bestmove.
  InputAction on_search_input(const std::string& text, const SearchStatus&, SearchRun& run) override {
    // Behind a line that stopped the search everything waits its turn: an
    // isready after stop is answered after the bestmove.
    if (interrupted_.load(std::memory_order_relaxed)) return InputAction::KEEP;
    // Read in place: nothing is allocated while the search runs.
    const std::string_view word = first_word(text);
    if (word.empty() || word == "debug") return InputAction::ANSWERED;
    if (word == "isready") {
      print("readyok\n");
      return InputAction::ANSWERED;
    }
    if (word == "ponderhit") {
      if (run.request.ponder) ponder_hit_.store(true, std::memory_order_relaxed);
      run.ponder_hit();
      return InputAction::ANSWERED;
    }
    interrupted_.store(true, std::memory_order_release);
    return InputAction::STOP;
  }

 private:
  using Words = std::vector<std::string>;
  using Handler = bool (UciProtocol::*)(const Words&);  // false: the engine ends
  struct CommandRow {
    const char* word;
    Handler run;
  };
  static const CommandRow COMMANDS[];

  bool run_command(const Words& w);

  bool cmd_isready(const Words&) {
    print("readyok\n");
    return true;
  }
  // Outside a search these only give the answer a search kept back.
  bool cmd_stop(const Words&) {
    release_held_move();
    return true;
  }
  bool cmd_quit(const Words&) { return false; }
  bool cmd_ignore(const Words&) { return true; }
  bool cmd_d(const Words&) {  // console debugging
    print("%s", game.board_text().c_str());
    if (gui_features) print("FEN: %s\n", game.fen_text().c_str());
    return true;
  }

  bool cmd_uci(const Words&) {
    // What the start-up said (the start-up file's echoes, a missing bitbase
    // library) comes after the id lines, as information.
    const std::string held = take_held_output();
    print("id name Talvern %s\n", VERSION_TEXT);
    print("id author %s\n", AUTHOR);
    for (size_t at = 0; at < held.size();) {
      size_t end = held.find('\n', at);
      if (end == std::string::npos) end = held.size();
      if (end > at) print("info string %.*s\n", int(end - at), held.c_str() + at);
      at = end + 1;
    }
    print("option name Hash type spin default %d min 1 max %d\n", hash_megabytes(), MAX_TT_MEGABYTES);
    print("option name Threads type spin default %d min 1 max %d\n", thread_count.load(), MAX_THREADS);
    print("option name Ponder type check default %s\n", game_state.ponder ? "true" : "false");
    print("option name OwnBook type check default %s\n", search_settings.book_on ? "true" : "false");
    std::string combo;
    for (const std::string& name : personality_names()) combo += " var " + combo_label(name);
    print("option name Personality type combo default %s%s\n",
          personality_name.empty() ? "none" : combo_label(personality_name).c_str(), combo.c_str());
    print("option name Move Overhead type spin default %d min 0 max %d\n", time_control.move_overhead,
          MOVE_OVERHEAD_MAX);
    print("option name Clear Hash type button\n");
    if (gui_features) {
      print("option name UCI_Chess960 type check default %s\n", game_state.chess960 ? "true" : "false");
      print("option name UCI_AnalyseMode type check default false\n");
      print("option name MultiPV type spin default %d min 1 max %d\n", lines_, MAX_LINES);
      // The strength slider; the top is the full engine's rating.
      print("option name UCI_LimitStrength type check default %s\n", strength_level.on ? "true" : "false");
      print("option name UCI_Elo type spin default %d min %d max %d\n", strength_level.elo, LEVEL_ELO_MIN,
            LEVEL_ELO_MAX);
      // Every personality parameter, for testers that tune through spins.
      // With one personality all phases agree; with one per phase the
      // middlegame's value stands for them. Clamped so that the line stays
      // valid before any personality is loaded.
      for (const PersonalityParam& p : PERSONALITY_PARAMS)
        print("option name %s type spin default %d min %d max %d\n", p.name,
              std::clamp(personality_params[PHASE_MIDDLEGAME].*p.field, p.min, p.max), p.min, p.max);
    }
    print("uciok\n");
    return true;
  }

  // A number option's value, clamped into its range; false (and a message)
  // when it is no number.
  static bool spin_value(const UciSetOption& o, int low, int high, int& value) {
    int64_t v = 0;
    if (!o.has_value || !uci_number(o.value, v)) {
      print("info string %s needs a number from %d to %d, not \"%s\"\n", o.name.c_str(), low, high,
            o.value.c_str());
      return false;
    }
    value = int(std::clamp<int64_t>(v, low, high));
    return true;
  }
  static bool check_value(const UciSetOption& o, bool& value) {
    std::string v = lower(o.value);
    if (o.has_value && (v == "true" || v == "false")) {
      value = v == "true";
      return true;
    }
    print("info string %s needs true or false, not \"%s\"\n", o.name.c_str(), o.value.c_str());
    return false;
  }

  bool cmd_setoption(const std::vector<std::string>& w) {
    UciSetOption o = parse_uci_setoption(w);
    if (!o.valid) {
      print("info string setoption needs: setoption name <name> [value <value>]\n");
      return true;
    }
    const std::string name = lower(o.name);
    int n = 0;
    bool b = false;
    if (name == "hash") {
      if (spin_value(o, 1, MAX_TT_MEGABYTES, n)) tt_size_within(uint64_t(n) << 20);
    } else if (name == "threads") {
      if (spin_value(o, 1, MAX_THREADS, n)) {
        set_search_threads(n);
        game_state.threads_chosen = true;
      }
    } else if (name == "ponder") {
      if (check_value(o, b)) game_state.ponder = b;  // the GUI drives pondering with go ponder
    } else if (name == "ownbook") {
      if (check_value(o, b)) search_settings.book_on = b;
    } else if (name == "personality") {
      set_personality(o.value);
    } else if (name == "move overhead") {
      if (spin_value(o, 0, MOVE_OVERHEAD_MAX, n)) time_control.move_overhead = n;
    } else if (name == "clear hash") {
      tt_clear();
    } else if (name == "uci_chess960" && gui_features) {
      if (check_value(o, b)) game_state.chess960 = b;
    } else if (name == "uci_analysemode" && gui_features) {
      if (check_value(o, b)) analyse_mode_ = b;
    } else if (name == "multipv" && gui_features) {
      if (spin_value(o, 1, MAX_LINES, n)) lines_ = n;
    } else if (name == "uci_limitstrength" && gui_features) {
      if (check_value(o, b)) set_limit_strength(b);
    } else if (name == "uci_elo" && gui_features) {
      if (spin_value(o, LEVEL_ELO_MIN, LEVEL_ELO_MAX, n)) set_level_elo(n);
    } else if (const PersonalityParam* p = gui_features ? find_personality_param(name) : nullptr) {
      set_personality_option(o, *p);
    } else {
      print("info string unknown option: %s\n", o.name.c_str());
    }
    return true;
  }

  // One parameter in every phase. Unlike the other spins a value out of
  // range is reported: a tuner that sends one has its range wrong.
  static void set_personality_option(const UciSetOption& o, const PersonalityParam& p) {
    int64_t v = 0;
    if (!o.has_value || !uci_number(o.value, v)) {
      print("info string %s needs a number from %d to %d, not \"%s\"\n", p.name, p.min, p.max, o.value.c_str());
      return;
    }
    std::string messages;
    const int32_t value = personality_value_in_range(p, v, "info string ", messages);
    print("%s", messages.c_str());
    set_personality_param(p, value);
  }

  static void set_personality(const std::string& value) {
    std::vector<std::string> names = personality_names();
    const std::string name = gui_features ? personality_from_label(value) : value;
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      print("info string no personality called \"%s\"\n", value.c_str());
      return;
    }
    // A file that fails leaves the parameters as they were, and the GUI
    // goes on with them.
    const char* text = name.c_str();
    if (!choose_personality(&text, 1)) print("info string personality \"%s\" could not be read\n", text);
  }

  bool cmd_ucinewgame(const Words&) {
    tt_clear();
    new_level_game();
    has_base_ = false;  // the next position is a set-up of its own
    return true;
  }

  // A position that continues the last one (same set-up, its moves a prefix
  // of the new list) is reached by taking back and playing moves on the game
  // board, as the xboard side does: a new set-up would double the next time
  // budget and forget the scores of the previous searches.
  bool cmd_position(const std::vector<std::string>& w) {
    UciPosition p = parse_uci_position(w);
    if (!p.valid) {
      print("info string bad position (%s); the position is unchanged\n", p.error.c_str());
      return true;
    }
    const std::string fen = p.startpos ? std::string(START_FEN) : p.fen;
    bool same_base = has_base_ && fen == base_fen_ && p.halfmove_clock == base_halfmove_;
    size_t keep = 0;
    if (same_base) {
      while (keep < played_.size() && keep < p.moves.size() && played_[keep] == lower(p.moves[keep])) ++keep;
      // Plies older than the game record keeps cannot be taken back: the
      // list is then played again from its set-up.
      if (played_.size() - keep > size_t(game_plies() - game_record_first())) {
        same_base = false;
        keep = 0;
      }
      while (same_base && played_.size() > keep) {
        take_back_game_move();
        played_.pop_back();
      }
    }
    if (!same_base) {
      std::string why;
      if (!set_game_position(fen, &why)) {
        print("info string bad position (%s%s%s); the position is unchanged\n", fen.c_str(),
              why.empty() ? "" : ": ", why.c_str());
        return true;
      }
      game.fifty = std::min(p.halfmove_clock, 100);
      has_base_ = true;
      base_fen_ = fen;
      base_halfmove_ = p.halfmove_clock;
      played_.clear();
    }
    game_state.game_result = 0;
    for (size_t k = keep; k < p.moves.size(); ++k) {
      const std::string& m = p.moves[k];
      if (!play_move_unjudged(m.c_str())) {
        print("info string illegal move %s: the move list stops before it\n", m.c_str());
        break;
      }
      played_.push_back(lower(m));
    }
    game_state.game_result = 0;
    return true;
  }

  bool cmd_go(const std::vector<std::string>& w) {
    release_held_move();  // a GUI that skipped stop still gets its answer
    UciGo go = parse_uci_go(w);
    if (!gui_features && go.mate != UCI_NOT_GIVEN) {
      // Without the GUI features mate is a word the engine does not know.
      go.rejected.insert(go.rejected.begin(), {"mate", std::to_string(go.mate)});
      go.mate = UCI_NOT_GIVEN;
    }
    for (const std::string& r : go.rejected) print("info string go: ignored \"%s\"\n", r.c_str());
    // A go without any limit means: search until stop.
    if (gui_features && !uci_go_has_limit(go) && go.mate == UCI_NOT_GIVEN) go.infinite = true;

    SearchRequest request = go_request(go);
    // An analysing GUI wants the engine's own judgement, never a book move.
    if (analyse_mode_) request.analyse = true;
    request.lines = lines_;
    lines_reported_ = 0;
    best_line_length_ = 0;
    last_.depth = -1;
    interrupted_.store(false, std::memory_order_relaxed);
    ponder_hit_.store(false, std::memory_order_relaxed);
    Move best = search_game(request);
    const bool hit = go.ponder && ponder_hit_.load(std::memory_order_relaxed);

    // A book move or a forced move on the clock comes without a search, and
    // without a line: a line with a pv always carries a searched depth and
    // its score. A position without a move says how it ends.
    if (lines_reported_ == 0 && !best)
      print("info depth 0 %s\n", game.attacked(game.opponent, game.king_square(game.player)) ? "score mate 0" : "score cp 0");
    held_best_ = best;
    held_ponder_ = ponder_move_after(best);
    holding_ = true;
    // Under infinite, and while pondering until ponderhit, the answer waits
    // for the GUI even when the search ended by itself.
    const bool wait = (go.infinite || (go.ponder && !hit)) && !interrupted_.load(std::memory_order_acquire);
    if (!wait) release_held_move();
    return true;
  }

  // The search a go line asks for: its limits on the start-up file's clock
  // settings, its root moves, and the side to move as the engine's side, from
  // whose view the stop rules and the doubt test look at scores.
  static SearchRequest go_request(const UciGo& go) {
    SearchRequest request;
    request.limits = time_control;
    for (const std::string& m : go.searchmoves) {
      std::string text = m;
      Move move = parse_move_text(text.data());
      if (!move || !game.match_move(move) || !request.add_root_move(move))
        print("info string searchmoves: %s is no legal move here\n", m.c_str());
    }
    apply_uci_go(go, game.player, request.limits);
    request.limits.infinite = go.infinite;
    request.analyse = go.infinite;
    if (go.mate != UCI_NOT_GIVEN) {
      request.mate_moves = int(std::min<int64_t>(go.mate, MAX_PLY));
      // Alone, the mate is the only limit: no clock ends the search.
      if (!uci_go_has_limit(go)) request.limits.infinite = true;
    }
    request.ponder = go.ponder;
    request.engine_side = game.player;
    request.from_depth_one = gui_features;
    apply_strength_level(request);
    return request;
  }

  // The reply the search expects: the second move of the last thinking line
  // that began with the best move, else the table's move after it.
  Move ponder_move_after(Move best) {
    if (!best) return 0;
    if (best_line_length_ == 2 && best_line_[0] == best) return best_line_[1];
    Searcher& s = *search_searcher;
    s.set_root(game);
    s.do_move(best);
    return legal_table_move(s, tt_lookup_move(s.player, s.hash_key));
  }

  void release_held_move() {
    if (!holding_) return;
    holding_ = false;
    char best[8], reply[8];
    uci_move_text(held_best_, best);
    if (held_best_ && held_ponder_) {
      uci_move_text(held_ponder_, reply);
      print("bestmove %s ponder %s\n", best, reply);
    } else {
      print("bestmove %s\n", best);
    }
  }

  bool analyse_mode_ = false;  // UCI_AnalyseMode: the GUI analyses, no book moves
  int lines_ = 1;               // MultiPV

  // What the game board holds: a set-up and the moves played on it.
  bool has_base_ = false;
  std::string base_fen_;
  int base_halfmove_ = 0;
  std::vector<std::string> played_;

  // The answer of the last go, until it is given.
  bool holding_ = false;
  Move held_best_ = 0, held_ponder_ = 0;

  // Whether t says what the last line printed said: same depth, score, bound
  // and moves. Remembers t otherwise.
  bool repeats_last_line(const ThinkingLine& t) {
    const int n = std::min(t.pv_length, PV_PRINT_MAX);
    if (t.depth == last_.depth && t.score == last_.score && t.bound == last_.bound && n == last_.length &&
        t.line_number == last_.line_number && std::equal(t.pv, t.pv + n, last_.pv))
      return true;
    last_.line_number = t.line_number;
    last_.depth = t.depth;
    last_.score = t.score;
    last_.bound = t.bound;
    last_.length = n;
    std::copy(t.pv, t.pv + n, last_.pv);
    return false;
  }
  struct LastLine {
    int depth = -1, score = 0, bound = 0, length = 0, line_number = 0;
    Move pv[PV_PRINT_MAX];
  } last_;

  // Filled by the search threads while a go runs.
  int lines_reported_ = 0;
  Move best_line_[2] = {0, 0};
  int best_line_length_ = 0;
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> ponder_hit_{false};  // a ponderhit came while this go pondered
};

const UciProtocol::CommandRow UciProtocol::COMMANDS[] = {
    {"uci", &UciProtocol::cmd_uci},
    {"isready", &UciProtocol::cmd_isready},
    {"setoption", &UciProtocol::cmd_setoption},
    {"ucinewgame", &UciProtocol::cmd_ucinewgame},
    {"position", &UciProtocol::cmd_position},
    {"go", &UciProtocol::cmd_go},
    {"stop", &UciProtocol::cmd_stop},
    {"ponderhit", &UciProtocol::cmd_stop},
    {"quit", &UciProtocol::cmd_quit},
    {"debug", &UciProtocol::cmd_ignore},
    {"register", &UciProtocol::cmd_ignore},
    {"d", &UciProtocol::cmd_d},
};

bool UciProtocol::run_command(const Words& w) {
  for (const CommandRow& row : COMMANDS)
    if (w[0] == row.word) return (this->*row.run)(w);
  print("info string unknown command: %s\n", w[0].c_str());
  return true;
}

}  // namespace

Protocol& uci_protocol() {
  static UciProtocol protocol;
  return protocol;
}
