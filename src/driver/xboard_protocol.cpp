#include "driver/xboard_protocol.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "board/tokenize.h"
#include "book/opening_book.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/protocol.h"
#include "driver/strength_option.h"
#include "driver/output.h"
#include "driver/personality_choice.h"
#include "driver/test_commands.h"
#include "driver/time_control.h"
#include "driver/xboard_features.h"
#include "eval/bitbase.h"
#include "eval/eval_cache.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"

namespace {

constexpr const char* HELP_LINES[] = {
    "accepted -- Response to the feature command.",
    "analyze -- Enter analyze mode.",
    "d -- Debugging command to print the current board.",
    "easy -- Turn off pondering.",
    "eht -- Set evaluation hash table size in megabytes.",
    "force -- Set the engine to play neither color ('force mode'). Stop clocks.",
    "go -- Leave force mode and set the engine to play the color that is on move.",
    "hard -- Turn on pondering (thinking on the opponent's time or permanent brain).",
    "help -- Produce this listing of supported commands.",
    "history -- Debugging command to print game history.",
    "ht -- Set hash table size in megabytes.",
    "level -- level <MPS> <BASE> <INC> {Set time controls).",
    "mirror -- Debugging command to mirror the current board.",
    "moves -- Debugging command to print all possible moves for the current board.",
    "new -- Reset the board to the standard chess starting position.",
    "otim -- otim N {Set a clock that belongs to the opponent in centiseconds.}",
    "perft -- perft <depth> performs a move generation count to <depth>.",
    "pht -- Set pawn hash table size in megabytes.",
    "protover -- protover <N> {Command sent immediately after the 'xboard' command.}",
    "quit -- The chess engine should immediately exit.",
    "runeval -- runeval <epdfile> runs the evalution function on EPD file <epdfile>.",
    "score -- score runs the evaluation function on the current position.",
    "sd -- sd <DEPTH> {The engine should limit its thinking to <DEPTH> ply.}",
    "setboard -- setboard <FEN> is used to set up FEN position <FEN>.",
    "st -- st <TIME> {Set time controls search time in seconds.}",
    "time -- time <N> {Set a clock that belongs to the engine in centiseconds.}",
    "undo -- The user asks to back up one move.",
    "book <on/off> -- Turns book usage on/off.",
    "personality -- Set personality file.",
    "xboard -- put the engine into 'xboard mode'",
};
static_assert(sizeof HELP_LINES / sizeof HELP_LINES[0] == 30);

// The words after the command word; arg(0) is the first. Reading past the
// end of the list gives null, never memory beyond it.
struct Args {
  char** words;
  size_t available;
  const char* arg(size_t k) const { return k < available ? words[k] : nullptr; }
};

// What a command did: whether the engine goes on, and how many words it took
// beyond its arg_count.
struct Outcome {
  bool end = false;
  size_t extra_words = 0;
  static const Outcome CONTINUE, END;
  static constexpr Outcome taking(size_t words) { return {false, words}; }
};
constexpr Outcome Outcome::CONTINUE{};
constexpr Outcome Outcome::END{true, 0};

// A command of the protocol object, on the words after it.
class XboardProtocol;
using Handler = Outcome (XboardProtocol::*)(const Args&);

// arg_count: the words a command takes; -1 for commands that decide it
// themselves (they say so in their Outcome).
// gui_feature: the command exists only while gui_features is on; off, its
// word is unknown as it always was.
struct CommandRow {
  const char* word;
  int arg_count;
  Handler run;
  bool gui_feature = false;
};

// The xboard protocol: its command table, every command a member, with what
// the protocol keeps between commands (the kind of search running, analyze
// mode, post); and the xboard side of the search: thinking lines "depth score
// centiseconds nodes  pv...", the statistics after the search, and the stop
// rule: a line starting with "." asks for the status line, anything else
// stops the search.
class XboardProtocol : public Protocol {
 public:
  // Each line of text runs as its own list, so that a command taking the
  // rest of its list (result and its comment) cannot swallow the commands on
  // the lines after it.
  bool run_input(std::string& text) override {
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string line = text.substr(at, end - at);
      if (!run_command_text(line)) return false;
      at = end;
    }
    // Analyze mode: once every waiting line has run, the analysis goes on
    // in the position they left, without the moves excluded there.
    if (analyzing && !input_waiting()) {
      SearchRequest request = game_request();
      request.limits.infinite = true;
      request.analyse = true;
      begin_search(SearchKind::ANALYSIS);
      if (apply_root_exclusions(request)) search_game(request);
      search_kind = SearchKind::OTHER;
    }
    return true;
  }

  void on_thinking_line(const ThinkingLine& t) override {
    if (quiet_search || (gui_features && !post_thinking.load(std::memory_order_relaxed))) return;
    // XBoard has no mark for a bound, so it would show a fail-high or
    // fail-low score as the score (a mate that is only a bound among them);
    // the exact line of the same depth follows. A line that repeats the last
    // one (the end of an iteration whose best line did not change) says
    // nothing new either.
    if (gui_features && (t.bound != BOUND_EXACT || repeats_last_line(t))) return;
    const int score = gui_features ? xboard_score(t.score) : t.score;
    // One print, so that no other output can cut into the line. Fixed
    // buffer: the head plus PV_PRINT_MAX moves of at most 9 characters.
    char line[96 + PV_PRINT_MAX * 10];
    int len = std::snprintf(line, sizeof line, "%d %d %d %" PRIu64 " ", t.depth, score,
                            t.elapsed_ms / 10, t.nodes);
    for (int i = 0; i < t.pv_length && i < PV_PRINT_MAX; i++) {
      char text[16];
      xboard_move_text(t.pv[i], text);
      len += std::snprintf(line + len, sizeof line - len, " %s", text);
    }
    print("%s\n", line);
  }

  void on_book_line(const char* text) override {
    if (!quiet_search) print("%s", text);
  }

  // Counts stay 64-bit: a long analysis passes 2^32 nodes, and 32-bit counts
  // would wrap the node figure and the quiescence percentage.
  void on_statistics(const SearchStatistics& st) override {
    if (quiet_search) return;
    const int e = st.elapsed_ms;
    const int q_percent = st.nodes ? int(float(st.qnodes * 100) / float(st.nodes)) : 0;
    // With no measurable time yet, count the search as one millisecond long
    // rather than divide by zero.
    const long long nps = (long long)(float(st.nodes) * 1000.0f / float(e > 0 ? e : 1));
    // With the GUI features they are comments, which XBoard leaves out of
    // its engine output.
    const char* mark = gui_features ? "# " : "";
    print("%snodes = %" PRIu64 " <%d qnodes> time = %.2f nps = %lld\n", mark, st.nodes, q_percent,
          double(float(e) / 1000.0f), nps);
    const uint64_t lazy = st.lazy_evals, full = st.full_evals;
    const int lazy_percent = lazy + full ? int(float(lazy * 100) / float(lazy + full)) : 0;
    print("%slazy_eval = %d splits = %u badsplits = %u\n", mark, lazy_percent, st.splits, st.bad_splits);
    auto rate = [](uint64_t hits, uint64_t probes) { return int(hits * 100 / (probes + 1)); };
    print("%shit rate for tables: mht = %d pht = %d eht = %d\n", mark, rate(st.tt_hits, st.tt_probes),
          rate(st.pawn_hash_hits, st.pawn_hash_probes), rate(st.eval_hash_hits, st.eval_hash_probes));
  }

 private:
  // Whether t says what the last line printed said: same depth, score and
  // moves. Remembers t otherwise.
  bool repeats_last_line(const ThinkingLine& t) {
    LastLine& last = last_line;
    const int n = std::min(t.pv_length, PV_PRINT_MAX);
    if (t.depth == last.depth && t.score == last.score && n == last.length && std::equal(t.pv, t.pv + n, last.pv))
      return true;
    last.depth = t.depth;
    last.score = t.score;
    last.length = n;
    std::copy(t.pv, t.pv + n, last.pv);
    return false;
  }

 public:

  InputAction on_search_input(const std::string& line, const SearchStatus& st, SearchRun&) override {
    if (gui_features && line[0] != '.' && !line_held) {
      if (InputAction a = answer_during_search(line); a != InputAction::STOP) return a;
    }
    if (line[0] != '.') {
      line_held = true;
      return InputAction::STOP;
    }
    char text[16] = "";
    if (st.current_move) xboard_move_text(st.current_move, text);
    print("stat01: %d %" PRIu64 " %d %d %d %s\n", st.elapsed_ms / 10, st.nodes, st.depth,
          st.moves_left, st.move_count, text);
    return InputAction::ANSWERED;
  }

  // The lines a GUI may send while the engine searches that need no stop:
  // ping is answered at once while pondering or analysing (and waits for the
  // move while the engine thinks on its own), post and nopost switch the
  // lines of the running search, hint is the ponder move while there is one.
  // Everything else stops the search.
  InputAction answer_during_search(const std::string& line) {
    if (line_is(line, "ping")) {
      if (search_kind == SearchKind::OWN_MOVE) {
        line_held = true;
        return InputAction::KEEP;
      }
      if (search_kind == SearchKind::OTHER) return InputAction::STOP;
      const size_t at = line.find("ping") + 4;
      print("pong%.*s", int(line.size() - at), line.c_str() + at);
      return InputAction::ANSWERED;
    }
    if (line_is(line, "post") || line_is(line, "nopost")) {
      post_thinking.store(line_is(line, "post"), std::memory_order_relaxed);
      return InputAction::ANSWERED;
    }
    if (line_is(line, "hint") && search_kind == SearchKind::PONDER && ponder_guess) {
      char text[8];
      xboard_coordinate_text(ponder_guess, text);
      print("Hint: %s\n", text);
      return InputAction::ANSWERED;
    }
    return InputAction::STOP;
  }
 public:
  // Runs one command list word by word (parse_commands).
  bool parse(CommandList& words);

 private:
  // What the search running now is for: the protocol answers some input on the
  // spot while it ponders or analyses, never while it thinks on its own move.
  enum class SearchKind { OTHER, OWN_MOVE, PONDER, ANALYSIS };
  SearchKind search_kind = SearchKind::OTHER;
  Move ponder_guess = 0;  // the move a ponder search assumes, 0 when none
  // Whether the running search has held a line yet, stopping or not: the lines
  // behind a held one wait their turn too.
  bool line_held = false;

  // post / nopost; switched by a polling search thread while the main thread
  // may be printing a line.
  std::atomic<bool> post_thinking{true};
  bool analyzing = false;     // analyze mode that follows the board until exit
  bool quiet_search = false;  // a search whose lines nobody asked for (a hint's)
  static constexpr int HINT_SEARCH_MS = 1000;  // a hint the table cannot give is searched this long

  // The last thinking line printed in the running search.
  struct LastLine {
    int depth = -1, score = 0, length = 0;
    Move pv[PV_PRINT_MAX];
  } last_line;

  void begin_search(SearchKind kind) {
    search_kind = kind;
    line_held = false;
    last_line.depth = -1;
  }

  // The request of the engine's own move, pondering and analysis: the clock,
  // and as many lines as the dialog asks for.
  SearchRequest game_request() {
    SearchRequest request = clock_request();
    request.lines = search_lines();
    return request;
  }

  // Whether a line's first word is word.
  bool line_is(std::string_view line, const char* word) {
    const size_t at = line.find_first_not_of(" \t\r");
    if (at == std::string_view::npos) return false;
    line.remove_prefix(at);
    const size_t n = std::strlen(word);
    return line.compare(0, n, word) == 0 &&
           (line.size() == n || std::isspace((unsigned char)line[n]));
  }

  Outcome cmd_protover(const Args&) {
    if (gui_features) {
      print_feature_lines();
      return Outcome::CONTINUE;
    }
    print("feature sigint=0 sigterm=0 setboard=1 draw=0 done=1 colors=0 name=1 myname=\"Talvern %s\"\n",
          VERSION_TEXT);
    return Outcome::CONTINUE;
  }
  Outcome cmd_ignore(const Args&) { return Outcome::CONTINUE; }

  // The engine's moves as XBoard reads them: long algebraic (Ke1-g1), and in
  // Chess960 castling as O-O / O-O-O, the form XBoard takes in that variant.
  void xboard_move_text(Move move, char* out) {
    if (game_state.chess960 && (move & MOVE_CASTLE)) castle_san_text(move, out);
    else move_to_text(move, out);
  }
  void xboard_coordinate_text(Move move, char* out) {
    if (game_state.chess960 && (move & MOVE_CASTLE)) castle_san_text(move, out);
    else coordinate_text(move, out);
  }

  // XBoard names the variant after new, before the set-up: new is normal
  // chess until a variant line says otherwise.
  Outcome cmd_new(const Args&) {
    game_state.chess960 = false;
    tt_clear();
    new_level_game();
    set_game_start_position();
    game_state.engine_side = BLACK;
    game_state.game_result = 0;
    return Outcome::CONTINUE;
  }

  bool all_digits(const char* word) {
    if (!word || !*word) return false;
    for (; *word; ++word)
      if (*word < '0' || *word > '9') return false;
    return true;
  }

  Outcome cmd_setboard(const Args& a) {
    std::string fen;
    for (size_t k = 0; k < 4; ++k) fen += std::string(a.arg(k)) + " ";
    // XBoard sends six fields: the half-move clock and move number belong to
    // the command, though only the first four fields set the position.
    size_t counters = 0;
    if (all_digits(a.arg(4))) {
      ++counters;
      if (all_digits(a.arg(5))) ++counters;
    }
    std::string why;
    if (set_game_position(fen, &why)) {
      game_state.game_result = 0;
    } else {
      print("Error (bad position%s%s): %s\n", why.empty() ? "" : ": ", why.c_str(), fen.c_str());
      game_state.engine_side = NEUTRAL;
    }
    return Outcome::taking(counters);
  }

  Outcome cmd_variant(const Args& a) {
    if (std::strcmp(a.arg(0), "fischerandom") == 0) game_state.chess960 = true;
    else if (std::strcmp(a.arg(0), "normal") == 0) game_state.chess960 = false;
    else print("Error (unsupported variant): %s\n", a.arg(0));
    return Outcome::CONTINUE;
  }

  Outcome cmd_analyze(const Args&) {
    tt_clear();
    // With the GUI features the analysis goes on after every command until
    // exit (XboardProtocol::run_input starts it again); without, it ends at
    // the first input.
    if (gui_features) {
      analyzing = true;
      return Outcome::CONTINUE;
    }
    SearchRequest request = clock_request();
    request.limits.infinite = true;
    request.analyse = true;
    search_game(request);
    return Outcome::CONTINUE;
  }

  Outcome cmd_gui_features(const Args& a) {
    if (std::strcmp(a.arg(0), "on") == 0) gui_features = true;
    else if (std::strcmp(a.arg(0), "off") == 0) gui_features = false;
    return Outcome::CONTINUE;
  }

  Outcome cmd_ping(const Args& a) {
    print("pong %s\n", a.arg(0));
    return Outcome::CONTINUE;
  }
  Outcome cmd_memory(const Args& a) { set_table_memory(read_int(a.arg(0))); return Outcome::CONTINUE; }
  // The GUI's core count (XBoard sends its own default before every game)
  // sets the threads only while the user has chosen none: mt in talvern.ini,
  // on the command line or typed, or Threads in the settings dialog win.
  Outcome cmd_cores(const Args& a) {
    if (!game_state.threads_chosen) set_search_threads(read_int_in(a.arg(0), 1, MAX_THREADS));
    return Outcome::CONTINUE;
  }
  // A folder that does not exist (XBoard's default /EGT/bitbases on most
  // machines) leaves the engine's own bitbases quietly; one that exists but
  // holds no bitbase library is an error the user can act on.
  Outcome cmd_egtpath(const Args& a) {
    if (std::strcmp(a.arg(0), EGT_FORMAT) != 0) return Outcome::CONTINUE;
    std::error_code error;
    if (!std::filesystem::is_directory(a.arg(1), error)) return Outcome::CONTINUE;
    if (!set_bitbase_folder(a.arg(1))) print("Error (no bitbases in %s): egtpath\n", a.arg(1));
    return Outcome::CONTINUE;
  }
  // The rest of the list is NAME=VALUE: both may hold blanks.
  Outcome cmd_option(const Args& a) {
    std::string text;
    for (size_t k = 0; k < a.available; ++k) {
      if (k) text += ' ';
      text += a.arg(k);
    }
    set_xboard_option(text);
    return Outcome::taking(a.available);
  }
  Outcome cmd_exclude(const Args& a) {
    if (!exclude_root_move(a.arg(0))) print("Error (no legal move): exclude %s\n", a.arg(0));
    return Outcome::CONTINUE;
  }
  Outcome cmd_include(const Args& a) {
    if (!include_root_move(a.arg(0))) print("Error (no legal move): include %s\n", a.arg(0));
    return Outcome::CONTINUE;
  }
  // The user takes back his last move and the engine's before it, and stays
  // on move with the same colours.
  Outcome cmd_remove(const Args&) {
    for (int k = 0; k < 2 && take_back_game_move(); ++k) game_state.game_result = 0;
    return Outcome::CONTINUE;
  }
  Outcome cmd_post(const Args&) { post_thinking.store(true, std::memory_order_relaxed); return Outcome::CONTINUE; }
  Outcome cmd_nopost(const Args&) { post_thinking.store(false, std::memory_order_relaxed); return Outcome::CONTINUE; }

  // The table's move for the game position when it is legal there, else the
  // move of a short search that prints nothing and leaves the clock, the
  // scores and the book as they were.
  Move hint_move() {
    if (Move m = legal_table_move(game, tt_lookup_move(game.player, game.hash_key))) return m;
    SearchMemory memory;
    memory = search_memory;
    SearchRequest request = clock_request();
    request.limits.move_time = HINT_SEARCH_MS;
    request.limits.max_depth = NO_DEPTH_LIMIT;
    request.analyse = true;
    quiet_search = true;
    begin_search(SearchKind::OTHER);
    const Move m = search_game(request);
    quiet_search = false;
    search_memory = memory;
    return m;
  }

  Outcome cmd_hint(const Args&) {
    if (Move m = hint_move()) {
      char text[8];
      xboard_coordinate_text(m, text);
      print("Hint: %s\n", text);
    }
    return Outcome::CONTINUE;
  }

  // The book table for a dialog: every line starts with a blank, an empty line
  // ends it.
  Outcome cmd_bk(const Args&) {
    int shown = 0;
    show_book(
        game, engine_book.file, engine_book.random,
        [&shown](const char* text) {
          ++shown;
          print(" %s", text);
        },
        BookTable::WHAT_THE_BOOK_HAS);
    if (shown == 0) print(" no book moves\n");
    print("\n");
    return Outcome::CONTINUE;
  }

  Outcome cmd_undo(const Args&) {
    if (!take_back_game_move() && game_plies() > 0)
      print("Error (the game record keeps only the last %d plies): undo\n", GAME_RECORD_SIZE);
    game_state.engine_side = NEUTRAL;
    return Outcome::CONTINUE;
  }

  Outcome cmd_st(const Args& a) { tc_st(time_control, read_int(a.arg(0))); return Outcome::CONTINUE; }
  Outcome cmd_sd(const Args& a) { tc_sd(time_control, read_int(a.arg(0))); return Outcome::CONTINUE; }
  Outcome cmd_level(const Args& a) {
    tc_level(time_control, read_int(a.arg(0)), a.arg(1), read_int(a.arg(2)));
    return Outcome::CONTINUE;
  }
  // Milliseconds the interface loses per move, kept back from every budget.
  Outcome cmd_move_overhead(const Args& a) {
    time_control.move_overhead = read_int_in(a.arg(0), 0, MOVE_OVERHEAD_MAX);
    return Outcome::CONTINUE;
  }
  Outcome cmd_time(const Args& a) { tc_time(time_control, read_int(a.arg(0))); return Outcome::CONTINUE; }
  Outcome cmd_otim(const Args& a) { tc_otim(time_control, read_int(a.arg(0))); return Outcome::CONTINUE; }
  Outcome cmd_hard(const Args&) { game_state.ponder = true; return Outcome::CONTINUE; }
  Outcome cmd_easy(const Args&) { game_state.ponder = false; return Outcome::CONTINUE; }
  Outcome cmd_go(const Args&) { game_state.engine_side = game.player; return Outcome::CONTINUE; }
  Outcome cmd_force(const Args&) { game_state.engine_side = NEUTRAL; return Outcome::CONTINUE; }
  Outcome cmd_exit(const Args&) {
    stop_search();
    analyzing = false;
    return Outcome::CONTINUE;
  }
  Outcome cmd_quit(const Args&) { print("Bye Bye\n"); return Outcome::END; }

  Outcome cmd_result(const Args& a) {
    const char* r = a.arg(0);
    game_state.game_result = 0;
    if (r && std::strcmp(r, "1-0") == 0) game_state.game_result = 1;
    else if (r && std::strcmp(r, "0-1") == 0) game_state.game_result = 2;
    else if (r && std::strcmp(r, "1/2-1/2") == 0) game_state.game_result = 3;
    return Outcome::taking(a.available);  // the comment words go with it
  }

  // XBoard names the opponent (feature name=1): the name is the rest of the
  // line, however many words, and none of them is run as a command.
  Outcome cmd_name(const Args& a) {
    game_state.opponent_name.clear();
    for (size_t k = 0; k < a.available; ++k) {
      if (k > 0) game_state.opponent_name += ' ';
      game_state.opponent_name += a.arg(k);
    }
    return Outcome::taking(a.available);
  }

  Outcome cmd_ht(const Args& a) { print("ht %u\n", tt_size_command(read_int(a.arg(0)))); return Outcome::CONTINUE; }
  Outcome cmd_pht(const Args& a) { print("pht %u\n", pawn_hash_size_command(read_int(a.arg(0)))); return Outcome::CONTINUE; }
  Outcome cmd_eht(const Args& a) { print("eht %u\n", eval_hash_size_command(read_int(a.arg(0)))); return Outcome::CONTINUE; }
  Outcome cmd_resign(const Args& a) {
    game_state.resign_value = read_int_in(a.arg(0), -RESIGN_VALUE_LIMIT, RESIGN_VALUE_LIMIT);
    return Outcome::CONTINUE;
  }

  Outcome cmd_mt(const Args& a) {
    // Out of range (or no number) is clamped to 1..MAX_THREADS; the line
    // tells the count in use.
    const int n = read_int(a.arg(0));
    const int wanted = n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
    const int count = set_search_threads(wanted);
    game_state.threads_chosen = true;
    if (count < wanted)
      print("Error (cannot start search thread): searching with %d of %d threads\n", count, wanted);
    print("processors [%d]\n", count);
    return Outcome::CONTINUE;
  }

  // A personality that cannot be loaded ends the engine: a set-up that names
  // one is not played without it.
  Outcome cmd_personality(const Args& a) {
    const char* name = a.arg(0);
    return choose_personality(&name, 1) ? Outcome::CONTINUE : Outcome::END;
  }

  // limit_strength on|off, elo N: the strength level (the settings
  // dialog's UCI_LimitStrength and UCI_Elo). elo clamps into the levels'
  // range; a word that is no number leaves the level as it was.
  Outcome cmd_limit_strength(const Args& a) {
    if (std::strcmp(a.arg(0), "on") == 0) set_limit_strength(true);
    else if (std::strcmp(a.arg(0), "off") == 0) set_limit_strength(false);
    else print("Error (expected on or off): limit_strength %s\n", a.arg(0));
    return Outcome::CONTINUE;
  }
  Outcome cmd_elo(const Args& a) {
    if (all_digits(a.arg(0)) && std::strlen(a.arg(0)) <= 6) set_level_elo(std::atoi(a.arg(0)));
    else print("Error (expected a rating from %d to %d): elo %s\n", LEVEL_ELO_MIN, LEVEL_ELO_MAX, a.arg(0));
    return Outcome::CONTINUE;
  }

  Outcome cmd_multi_personality(const Args& a) {
    const char* names[3] = {a.arg(0), a.arg(1), a.arg(2)};
    return choose_personality(names, 3) ? Outcome::CONTINUE : Outcome::END;
  }

  Outcome cmd_egbb_path(const Args& a) {
    // The library is looked for as the folder name followed by its file name,
    // so the folder keeps its trailing separator.
    std::string path = a.arg(0);
    if (!path.empty() && path.back() != '/') path += '/';
    if (path.size() > EGBB_PATH_MAX) {
      print("Error (egbb_path longer than %d characters): %s\n", int(EGBB_PATH_MAX), a.arg(0));
      return Outcome::CONTINUE;
    }
    startup_options.egbb_path = path;
    return Outcome::CONTINUE;
  }
  Outcome cmd_egbb_cache_size(const Args& a) {
    startup_options.egbb_cache_size = read_int_in(a.arg(0), 0, EGBB_CACHE_MAX_MB);
    return Outcome::CONTINUE;
  }
  Outcome cmd_egbb_load_type(const Args& a) { startup_options.egbb_load_type = read_int(a.arg(0)); return Outcome::CONTINUE; }

  Outcome cmd_book(const Args& a) {
    const char* w = a.arg(0);
    if (!w) {
      // The book table of the game position: nothing to show without a book.
      show_book(game, engine_book.file, engine_book.random, [](const char* text) { print("%s", text); });
      return Outcome::CONTINUE;
    }
    if (std::strcmp(w, "on") == 0) search_settings.book_on = true;
    else if (std::strcmp(w, "off") == 0) search_settings.book_on = false;
    return Outcome::taking(1);
  }

  Outcome cmd_log(const Args& a) {
    if (std::strcmp(a.arg(0), "on") == 0) log_on = true;
    else if (std::strcmp(a.arg(0), "off") == 0) log_on = false;
    return Outcome::CONTINUE;
  }

  Outcome cmd_help(const Args&) {
    // Straight to the console: the listing is not part of the log.
    for (const char* line : HELP_LINES) {
      std::fputs(line, stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return Outcome::CONTINUE;
  }

  Outcome cmd_d(const Args&) {
    print("%s", game.board_text().c_str());
    if (gui_features) print("FEN: %s\n", game.fen_text().c_str());
    return Outcome::CONTINUE;
  }
  Outcome cmd_mirror(const Args&) { mirror_game(); return Outcome::CONTINUE; }
  Outcome cmd_history(const Args&) { command_history(); return Outcome::CONTINUE; }
  Outcome cmd_moves(const Args&) { command_moves(); return Outcome::CONTINUE; }
  Outcome cmd_perft(const Args& a) { command_perft(read_int(a.arg(0))); return Outcome::CONTINUE; }
  Outcome cmd_score(const Args&) { command_score(); return Outcome::CONTINUE; }
  Outcome cmd_runeval(const Args& a) { command_runeval(a.arg(0)); return Outcome::CONTINUE; }
  Outcome cmd_runsearch(const Args& a) { command_runsearch(a.arg(0)); return Outcome::CONTINUE; }


  // Commands whose argument words are read but ignored run even without them.
  bool needs_its_arguments(const CommandRow& row) {
    return row.arg_count > 0 && row.run != &XboardProtocol::cmd_ignore && row.run != &XboardProtocol::cmd_protover;
  }

  bool ends_the_game(const std::string& line) {
    for (const char* word : {"new", "force", "result", "quit"}) {
      const size_t n = std::strlen(word);
      if (line.compare(0, n, word) == 0 && (line.size() == n || std::isspace((unsigned char)line[n])))
        return true;
    }
    return false;
  }

  // Whether the line that stopped the engine's own search ends or leaves the
  // game (new, force, result, quit): the move found is then not played. Every
  // line but a status request (and a ping, which waits for the move without
  // stopping the search) stops the search and is held, and the lines held
  // before the search are its waiting input too, so the stopping line is the
  // first other one held; the lines behind it run after the move.
  bool move_withheld() {
    const std::string& held = held_input.pending_text;
    size_t from = 0;
    while (from < held.size()) {
      const size_t end = held.find('\n', from);
      const std::string line = held.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (!(gui_features && line_is(line, "ping"))) return ends_the_game(line);
      if (end == std::string::npos) break;
      from = end + 1;
    }
    return false;
  }

  // Pings that came while the engine thought on its move waited for it; now
  // that it is out they are answered, and pondering starts as if they had not
  // come.
  void answer_held_pings() {
    std::string line;
    while (gui_features && held_input.pending_input) {
      const std::string& held = held_input.pending_text;
      if (!line_is(std::string_view(held).substr(0, held.find('\n')), "ping")) break;
      take_held_line(line);
      run_command_text(line);
    }
  }

  // The engine's turn: when it plays the side to move of a game in progress it
  // searches, plays the move, and may resign or ponder.
  void engine_turn() {
    if (game_state.engine_side != game.player || game_state.game_result != 0 || analyzing) return;
    begin_search(SearchKind::OWN_MOVE);
    Move move = search_game(game_request());
    search_kind = SearchKind::OTHER;
    // The game was ended or abandoned while the engine thought: a move printed
    // now would land in the interface's next game.
    if (!move || move_withheld()) return;
    char text[16];
    xboard_move_text(move, text);
    print("move %s\n", text);
    play_game_move(move);
    answer_held_pings();

    if ((game_state.engine_side == WHITE && search_memory.root_score < -game_state.resign_value) ||
        (game_state.engine_side == BLACK && search_memory.root_score > game_state.resign_value)) {
      print("resign\n");
      return;
    }
    // Input that stopped the search is still waiting: it runs first, rather
    // than stop a ponder search at once. A strength level does not ponder:
    // an unbounded search on the opponent's time would fill the table far
    // past the level's budget.
    if (!game_state.ponder || level_weakens(strength_level) || game_state.game_result != 0 || input_waiting()) return;

    const Move ponder_move = legal_table_move(game, tt_lookup_move(game.player, game.hash_key));
    begin_search(SearchKind::PONDER);
    ponder_guess = ponder_move;
    if (ponder_move) {
      xboard_move_text(ponder_move, text);
      print("pondering after move [%s]\n", text);
    } else {
      print("pondering for opponent...\n");
    }
    SearchRequest request = game_request();
    request.limits.infinite = true;
    search_game(request, ponder_move);
    search_kind = SearchKind::OTHER;
  }

  // The command table, in the order help and lookups read it.
  static const CommandRow COMMANDS[];
};

const CommandRow XboardProtocol::COMMANDS[] = {
    {"protover", 1, &XboardProtocol::cmd_protover},
    {"xboard", 0, &XboardProtocol::cmd_ignore},  // input is polled the same way from a pipe or a terminal
    {"accepted", 1, &XboardProtocol::cmd_ignore},
    {"new", 0, &XboardProtocol::cmd_new},
    {"setboard", 4, &XboardProtocol::cmd_setboard},
    {"analyze", 0, &XboardProtocol::cmd_analyze},
    {"undo", 0, &XboardProtocol::cmd_undo},
    {"st", 1, &XboardProtocol::cmd_st},
    {"sd", 1, &XboardProtocol::cmd_sd},
    {"level", 3, &XboardProtocol::cmd_level},
    {"move_overhead", 1, &XboardProtocol::cmd_move_overhead},
    {"time", 1, &XboardProtocol::cmd_time},
    {"otim", 1, &XboardProtocol::cmd_otim},
    {"hard", 0, &XboardProtocol::cmd_hard},
    {"easy", 0, &XboardProtocol::cmd_easy},
    {"go", 0, &XboardProtocol::cmd_go},
    {"force", 0, &XboardProtocol::cmd_force},
    {"exit", 0, &XboardProtocol::cmd_exit},
    {"quit", 0, &XboardProtocol::cmd_quit},
    {"result", -1, &XboardProtocol::cmd_result},
    {"name", -1, &XboardProtocol::cmd_name},
    {"ht", 1, &XboardProtocol::cmd_ht},
    {"pht", 1, &XboardProtocol::cmd_pht},
    {"eht", 1, &XboardProtocol::cmd_eht},
    {"resign", 1, &XboardProtocol::cmd_resign},
    {"mt", 1, &XboardProtocol::cmd_mt},
    {"personality", 1, &XboardProtocol::cmd_personality},
    {"multi_personality", 3, &XboardProtocol::cmd_multi_personality},
    {"egbb_path", 1, &XboardProtocol::cmd_egbb_path},
    {"egbb_cache_size", 1, &XboardProtocol::cmd_egbb_cache_size},
    {"egbb_load_type", 1, &XboardProtocol::cmd_egbb_load_type},
    {"book", -1, &XboardProtocol::cmd_book},
    {"log", 1, &XboardProtocol::cmd_log},
    {"help", 0, &XboardProtocol::cmd_help},
    {"d", 0, &XboardProtocol::cmd_d},
    {"mirror", 0, &XboardProtocol::cmd_mirror},
    {"history", 0, &XboardProtocol::cmd_history},
    {"moves", 0, &XboardProtocol::cmd_moves},
    {"perft", 1, &XboardProtocol::cmd_perft},
    {"score", 0, &XboardProtocol::cmd_score},
    {"runeval", 1, &XboardProtocol::cmd_runeval},
    {"runsearch", 1, &XboardProtocol::cmd_runsearch},
    {"gui_features", 1, &XboardProtocol::cmd_gui_features},
    {"ping", 1, &XboardProtocol::cmd_ping, true},
    {"memory", 1, &XboardProtocol::cmd_memory, true},
    {"cores", 1, &XboardProtocol::cmd_cores, true},
    {"egtpath", 2, &XboardProtocol::cmd_egtpath, true},
    {"option", -1, &XboardProtocol::cmd_option, true},
    {"limit_strength", 1, &XboardProtocol::cmd_limit_strength, true},
    {"elo", 1, &XboardProtocol::cmd_elo, true},
    {"exclude", 1, &XboardProtocol::cmd_exclude, true},
    {"include", 1, &XboardProtocol::cmd_include, true},
    {"remove", 0, &XboardProtocol::cmd_remove, true},
    {"hint", 0, &XboardProtocol::cmd_hint, true},
    {"variant", 1, &XboardProtocol::cmd_variant, true},
    {"bk", 0, &XboardProtocol::cmd_bk, true},
    {"post", 0, &XboardProtocol::cmd_post, true},
    {"nopost", 0, &XboardProtocol::cmd_nopost, true},
    {"rejected", 1, &XboardProtocol::cmd_ignore, true},
    // Sent routinely by XBoard; the engine has nothing to do with them. "?"
    // (move now) matters only while the engine thinks, where any input
    // stops the search.
    {"random", 0, &XboardProtocol::cmd_ignore, true},
    {"computer", 0, &XboardProtocol::cmd_ignore, true},
    {"?", 0, &XboardProtocol::cmd_ignore, true},
};

bool XboardProtocol::parse(CommandList& words) {
  size_t count = 0;
  while (count < words.size() && words[count]) ++count;
  for (size_t i = 0; i < count;) {
    char* word = words[i];
    const CommandRow* row = nullptr;
    for (const CommandRow& r : COMMANDS)
      if (std::strcmp(word, r.word) == 0 && (gui_features || !r.gui_feature)) {
        row = &r;
        break;
      }
    ++i;
    if (row) {
      Args args{words.data() + i, count - i};
      size_t taken = row->arg_count > 0 ? size_t(row->arg_count) : 0;
      if (needs_its_arguments(*row) && args.available < taken) {
        print("Error (missing argument): %s\n", word);
        i = count;
      } else {
        const Outcome outcome = (this->*row->run)(args);
        i += std::min(taken + outcome.extra_words, args.available);
        if (outcome.end) return false;
      }
    } else if (!play_typed_move(word)) {
      // A move the position does not allow is an illegal move to a GUI; a
      // word that is no move at all stays an unknown command.
      std::string text = word;
      const bool castling = text == "O-O" || text == "O-O-O" || text == "0-0" || text == "0-0-0";
      if (gui_features && (castling || parse_move_text(text.data())))
        print("Illegal move: %s\n", word);
      else
        print("Error (unknown command): %s\n", word);
    }
    engine_turn();
  }
  return true;
}

XboardProtocol xboard;

}  // namespace

Protocol& xboard_protocol() { return xboard; }

bool parse_commands(CommandList& words) { return xboard.parse(words); }

bool run_command_text(std::string& text) {
  CommandList words;
  tokenize(text.data(), words);
  words.push_back(nullptr);
  return parse_commands(words);
}

