#include "driver/uci_protocol.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "driver/personality_choice.h"
#include "driver/protocol.h"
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
constexpr size_t MAX_PERSONALITIES = 64;  // combo entries offered

// Coordinate notation, as UCI writes every move: e2e4, e1g1, e7e8q.
void uci_move_text(Move move, char* out) {
  if (!move) {
    std::strcpy(out, "0000");
    return;
  }
  square_to_text(move_from(move), out);
  square_to_text(move_to(move), out + 2);
  out[4] = '\0';
  if (int p = move_promotion(move)) {
    out[4] = char(std::tolower(PIECE_LETTERS[piece_kind[p]]));
    out[5] = '\0';
  }
}

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

// "score cp X" or "score mate N": N moves to mate, negative when the side to
// move is the one mated. The side mated at distance ply scores
// 100 * ply - 9900 (MATE_PLY_STEP per ply).
int append_score(char* out, size_t room, int score) {
  if (score > MATE_BOUND || score < -MATE_BOUND) {
    int ply = (MATE_SCORE - MATE_PLY_STEP - std::abs(score)) / MATE_PLY_STEP;
    int moves = (std::max(ply, 1) + 1) / 2;
    return std::snprintf(out, room, "score mate %d", score > 0 ? moves : -moves);
  }
  return std::snprintf(out, room, "score cp %d", score);
}

// The personality files a GUI may choose from, sorted by name.
std::vector<std::string> personality_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(personality_folder, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".per") continue;
    std::string name = path.stem().string();
    // A combo entry is one word; names with blanks could not be chosen.
    if (name.empty() || name.find_first_of(" \t") != std::string::npos) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > MAX_PERSONALITIES) names.resize(MAX_PERSONALITIES);
  return names;
}

std::string_view first_word(const std::string& line) {
  constexpr const char* SPACE = " \t\r\n";
  size_t at = line.find_first_not_of(SPACE);
  if (at == std::string::npos) return {};
  size_t end = line.find_first_of(SPACE, at);
  return std::string_view(line).substr(at, end == std::string::npos ? std::string::npos : end - at);
}

int hash_megabytes() {
  // Two side arrays of (tt_mask + 1) buckets of 32 bytes.
  uint64_t bytes = (uint64_t(hash_tables.tt_mask) + 1) * sizeof(TTBucket) * 2;
  return int(std::max<uint64_t>(1, bytes >> 20));
}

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
    best_line_length_ = std::min(t.pv_length, 2);
    for (int k = 0; k < best_line_length_; ++k) best_line_[k] = t.pv[k];
    char line[160 + PV_PRINT_MAX * 8];
    int len = std::snprintf(line, sizeof line, "info depth %d ", t.depth);
    len += append_score(line + len, sizeof line - len, t.score);
    const long long nps = (long long)(t.nodes * 1000 / uint64_t(t.elapsed_ms > 0 ? t.elapsed_ms : 1));
    len += std::snprintf(line + len, sizeof line - len, " time %d nodes %" PRIu64 " nps %lld pv",
                         t.elapsed_ms, t.nodes, nps);
    for (int k = 0; k < t.pv_length && k < PV_PRINT_MAX && len < int(sizeof line) - 8; ++k) {
      char text[8];
      uci_move_text(t.pv[k], text);
      len += std::snprintf(line + len, sizeof line - len, " %s", text);
    }
    print("%s\n", line);
  }

  void on_statistics(const SearchStatistics& s) override {
    const long long nps = (long long)(s.nodes * 1000 / uint64_t(s.elapsed_ms > 0 ? s.elapsed_ms : 1));
    print("info time %d nodes %" PRIu64 " nps %lld\n", s.elapsed_ms, s.nodes, nps);
  }

  // Runs on the polling search thread. isready and ponderhit are answered on
  // the spot; everything else (stop first of all) ends the search and is run
  // once the search has answered its bestmove.
  InputAction on_search_input(const std::string& text, const SearchStatus&) override {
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
      if (awaiting_ponderhit.load(std::memory_order_relaxed)) {
        clock_start.store(now_ms(), std::memory_order_relaxed);
        awaiting_ponderhit.store(false, std::memory_order_release);
      }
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
    return true;
  }

  bool cmd_uci(const Words&) {
    print("id name Talvern %s\n", VERSION_TEXT);
    print("id author %s\n", AUTHOR);
    print("option name Hash type spin default %d min 1 max %d\n", hash_megabytes(), MAX_TT_MEGABYTES);
    print("option name Threads type spin default %d min 1 max %d\n", thread_count.load(), MAX_THREADS);
    print("option name Ponder type check default %s\n", game_state.ponder ? "true" : "false");
    print("option name OwnBook type check default %s\n", search_settings.book_on ? "true" : "false");
    std::string combo;
    for (const std::string& name : personality_names()) combo += " var " + name;
    print("option name Personality type combo default %s%s\n",
          personality_name.empty() ? "none" : personality_name.c_str(), combo.c_str());
    print("option name Clear Hash type button\n");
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
      if (spin_value(o, 1, MAX_TT_MEGABYTES, n)) tt_size_command(n);
    } else if (name == "threads") {
      if (spin_value(o, 1, MAX_THREADS, n)) set_search_threads(n);
    } else if (name == "ponder") {
      if (check_value(o, b)) game_state.ponder = b;  // the GUI drives pondering with go ponder
    } else if (name == "ownbook") {
      if (check_value(o, b)) search_settings.book_on = b;
    } else if (name == "personality") {
      set_personality(o.value);
    } else if (name == "clear hash") {
      tt_clear();
    } else {
      print("info string unknown option: %s\n", o.name.c_str());
    }
    return true;
  }

  static void set_personality(const std::string& name) {
    std::vector<std::string> names = personality_names();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      print("info string no personality called \"%s\"\n", name.c_str());
      return;
    }
    // A file that fails leaves the parameters as they were, and the GUI
    // goes on with them.
    const char* text = name.c_str();
    if (!choose_personality(&text, 1)) print("info string personality \"%s\" could not be read\n", text);
  }

  bool cmd_ucinewgame(const Words&) {
    tt_clear();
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
    const bool same_base = has_base_ && fen == base_fen_ && p.halfmove_clock == base_halfmove_;
    size_t keep = 0;
    if (same_base) {
      while (keep < played_.size() && keep < p.moves.size() && played_[keep] == lower(p.moves[keep])) ++keep;
      while (played_.size() > keep) {
        take_back_game_move();
        played_.pop_back();
      }
    } else {
      if (!set_game_position(fen)) {
        print("info string bad position (%s); the position is unchanged\n", fen.c_str());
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
      if (game.hply >= GAME_HISTORY_LIMIT) {
        print("info string the game record is full: the move list stops before %s\n", m.c_str());
        break;
      }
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
    for (const std::string& r : go.rejected) print("info string go: ignored \"%s\"\n", r.c_str());

    SearchRequest request = go_request(go);
    lines_reported_ = 0;
    best_line_length_ = 0;
    interrupted_.store(false, std::memory_order_relaxed);
    Move best = 0;
    bool hit = false;
    if (game.hply < GAME_HISTORY_LIMIT) {
      best = search_game(request);
      hit = go.ponder && !awaiting_ponderhit.load(std::memory_order_acquire);
    }

    if (lines_reported_ == 0) {
      // A single legal move, a book move, or a search stopped before its
      // first thinking line: the GUI still hears what is played.
      char text[8];
      uci_move_text(best, text);
      if (best)
        print("info depth 0 pv %s\n", text);
      else
        print("info depth 0 %s\n", game.attacked(game.opponent, game.king_square(game.player)) ? "score mate 0" : "score cp 0");
    }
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
    request.ponder = go.ponder;
    request.engine_side = game.player;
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

  // What the game board holds: a set-up and the moves played on it.
  bool has_base_ = false;
  std::string base_fen_;
  int base_halfmove_ = 0;
  std::vector<std::string> played_;

  // The answer of the last go, until it is given.
  bool holding_ = false;
  Move held_best_ = 0, held_ponder_ = 0;

  // Filled by the search threads while a go runs.
  int lines_reported_ = 0;
  Move best_line_[2] = {0, 0};
  int best_line_length_ = 0;
  std::atomic<bool> interrupted_{false};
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
