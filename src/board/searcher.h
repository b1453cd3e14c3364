// The Searcher: one position with its history and search state. The game
// board is one Searcher; every search thread works on one of a pool of 64.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "board/attack_table.h"
#include "board/types.h"

struct PersonalityParams;

struct PieceNode {
  int square = 0;
  PieceNode* prev = nullptr;
  PieceNode* next = nullptr;
};

// What a made move changed, and the check status it gives.
struct HistoryEntry {
  Move move;
  int castle;
  int epsquare;
  int fifty;
  int checks;        // 1: moved man checks; +2: another man checks (discovered, castling rook, ep line)
  int check_square;  // square of that other checking man, 0 when none
  uint32_t hash_low, hash_high;
  uint32_t pawn_hash_low, pawn_hash_high;
  uint64_t hash_key() const { return (uint64_t(hash_high) << 32) | hash_low; }
  uint64_t pawn_hash_key() const { return (uint64_t(pawn_hash_high) << 32) | pawn_hash_low; }
};


// The part of a node's record that a thread joining a split point copies
// from the master for every ply from the root to the split node: what the
// nodes above are doing (their windows, states, moves in progress) and what
// the search below reads from them (killers two plies up, the last
// evaluation). Anything added here is copied; anything the joining thread
// rebuilds for itself belongs in PlyRecord below.
struct PlyShared {
  Move current_move;   // move being searched
  int32_t count;       // entries in moves (picker)
  int32_t best_score;  // best score so far; the node's result when it returns
  Move best_move;      // move of best_score, 0 when none
  Move hash_move;      // from the hash table or internal deepening
  int32_t extended;    // 1: the parent extended the move leading here
  int32_t reduction;   // 0, 1 or 2: plies the parent took off the move leading here
  int32_t hash_result;  // result of this node's hash probe (PROBE_* or BOUND_*)
  int32_t mate_threat;  // 1: the side to move is threatened with mate
  int32_t alpha, beta;  // the window
  int32_t node_type;       // PV_NODE, CUT_NODE or ALL_NODE
  int32_t next_node_type;  // node type given to the first child
  int32_t saved_alpha, saved_beta;  // the window kept during internal deepening
  int32_t depth;         // remaining depth in eighths of a ply
  int32_t bound;         // BOUND_UPPER, BOUND_EXACT or BOUND_LOWER so far
  int32_t search_state;  // what the node does next (STATE_* in search/search_params.h)
  Move killer[2];        // quiet moves that cut off at this ply, newest first
  int32_t eval_score, lazy_score;  // results of the last evaluation at this ply
  uint8_t eval_flags, hanging;     // its information bytes; adjacent: cached as one 16-bit word
};

// One node of the search stack: the shared part above and what stays with
// the thread that searches the node.
struct PlyRecord : PlyShared {
  Move moves[MAX_MOVES];       // move list of the picker
  int32_t scores[MAX_MOVES];   // ordering scores, one per move
  Move pv[MAX_PLY];            // principal variation below this node, entries ply .. pv_length - 1
  int32_t pv_length;           // end index of pv
  int32_t current;             // picker: next entry of moves to hand out
  int32_t gen_stage;           // picker: next stage to run (STAGE_* in search/move_picker.h)
  int32_t sort_mode;           // picker: 0 list order, 1 or 2 select the best remaining entry
  int32_t bad_start, bad_end;  // picker: losing captures set aside, -1 when none
  int32_t legal_moves;         // legal moves made at this node so far
  int32_t check_budget;        // quiescence: eighths of a ply for which quiet checks are tried
  int32_t after_null;          // quiescence: 1 when hanging directly below a null move
};


extern const uint64_t piece_key[14][64];
extern const uint64_t ep_key[8];
extern const uint64_t castle_key[16];

class Searcher {
 public:
  Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // ---- board state (board/) ----
  int player = 0;
  int opponent = 1;
  int castle = 0;
  int epsquare = 0;
  int fifty = 0;
  int board_store[48 + 128 + 48];  // guard bands of EDGE around the 0x88 board
  int* board;                      // points at a1 inside board_store
  PieceNode* square_node[128];
  PieceNode* plist[15];
  int hply = 0;
  int ply = 0;
  int pcsq_score[2] = {0, 0};
  int pawn_count[2] = {0, 0};
  int piece_material[2] = {0, 0};
  int man_count[15] = {};
  int all_man_count = 0;
  std::atomic<int> stop{0};  // set by the parallel search to end this record's work
  uint64_t hash_key = 0;
  uint64_t pawn_hash_key = 0;
  // One bit per non-empty on-board square (square_bit), kept by make/unmake:
  // the first man along a line is then a mask and a bit scan away.
  uint64_t occupied = 0;
  // The same per piece code (an EDGE mark on the board has one too), and per
  // side: the men that attack a square are then a few masks ANDed.
  uint64_t piece_masks[16] = {};
  uint64_t side_masks[2] = {0, 0};
  PlyRecord* pstack;
  HistoryEntry hstack[MAX_HISTORY];
  PlyRecord stack[MAX_PLY];
  PieceNode nodes[128];  // one node per square index, exchanged as men move

  // ---- parallel search (search/split_point.cpp) ----
  // A pool record working at a split point: the Searcher owning the node.
  Searcher* split_parent = nullptr;
  // A Searcher owning a split node: the record working there for each
  // thread slot. Changed under smp_lock or this record's split_lock.
  std::atomic<Searcher*> workers[4] = {nullptr, nullptr, nullptr, nullptr};
  std::atomic<int> n_workers{0};   // non-null entries of workers
  std::atomic<int> split_lock{0};  // guards the split node's record and picker, workers, n_workers
  std::atomic<uint8_t> in_use{0};  // the pool record is taken
  int slot_index = 0;              // the slot whose thread uses this record

  // ---- evaluation scratch (eval/), rebuilt by every full evaluation ----
  const PersonalityParams* eval_params = nullptr;
  uint8_t attack_map_store[2][186];  // squares -33 .. 152
  uint8_t* attack_map[2];            // attack_map[side][square]
  uint8_t pawn_ranks[2][10];         // files -1 .. 8, index file + 1
  uint8_t pawn_files[2] = {0, 0};
  uint8_t pawn_rank_bits[2] = {0, 0};
  uint8_t all_pawn_files = 0;
  uint8_t passed_files[2] = {0, 0};

  Square king_square(int side) const { return plist[WKING + 6 * side]->square; }
  // The first non-empty square beyond `from` along a line step, -1 when the
  // line runs empty to the edge; and whether every square strictly between
  // `from` and `to` (on that line) is empty.
  Square first_along(Square from, int step) const {
    return first_on_line(occupied, from, line_rays.dir_index[17 + step]);
  }
  bool path_clear(Square from, Square to, int step) const {
    const Square s = first_along(from, step);
    return s < 0 || (step > 0 ? s >= to : s <= to);
  }
  bool in_check() const { return hply > 0 && hstack[hply - 1].checks != 0; }

  // ---- board routines (board/) ----
  void init_position();
  // false, leaving the position unchanged, without exactly one king per side
  // or with more men than promotions allow
  bool set_fen(const char* text);
  void set_start_position();
  void mirror();
  std::string board_text() const;  // the diagram that `d` prints, rank 8 first
  int match_move(Move& move);

  // ---- attacks, generators, make/unmake, SEE (board/) ----
  // Game moves may fill hstack up to this many records; the rest is the room
  // the deepest search line needs.
  static constexpr int MAX_GAME_PLIES = MAX_HISTORY - MAX_PLY;
  int history_room() const { return MAX_HISTORY - hply; }

  // A man put on the board goes directly after the head of its list (or
  // becomes the head of an empty list); the head stays the man found first.
  void link_node(int code, PieceNode* node) {
    PieceNode* head = plist[code];
    if (!head) {
      node->prev = node->next = nullptr;
      plist[code] = node;
      return;
    }
    node->prev = head;
    node->next = head->next;
    if (head->next) head->next->prev = node;
    head->next = node;
  }
  void unlink_node(int code, PieceNode* node) {
    if (node->prev) node->prev->next = node->next;
    else plist[code] = node->next;
    if (node->next) node->next->prev = node->prev;
  }

  int attacked(int side, Square s) const;
  // After do_move: attacked(player, king_square(opponent)), the test that the
  // mover left its king in check. was_in_check tells whether that king was
  // attacked before the move (in_check() there, or the full test).
  int mover_king_attacked(bool was_in_check) const;
  int line_blocked(Square a, Square b) const;
  int pinned_direction(Square s, int side) const;

  void gen_captures();
  void gen_noncaptures();
  void gen_all();
  void gen_checks();
  void gen_evasions();
  // Whether a move of the side to move keeps its king out of check: the
  // move is made, tested and taken back.
  bool leaves_king_safe(Move m);
  // Appends the legal moves (captures first) to pstack's list and returns how
  // many there are. Without history room to try a move, the pseudo-legal
  // ones are kept as generated.
  int gen_legal_moves();

  void do_move(const Move& move);
  void undo_move();
  int check_status(Move move, int& square) const;
  void copy_from(const Searcher& src);

  // Earlier occurrences of the position with the same side to move since the
  // last irreversible move, counted up to limit.
  int repetitions(int limit) const;
  bool is_draw() const;  // fifty moves or a repetition since the last irreversible move

  int is_pseudo_legal(Move move) const;
  int see(Move move) const;
  // An upper bound of see: the exchange never wins more than the man taken.
  int see_bound(Move move) const;

  // Recomputes every derived field from the board and compares; true when
  // all agree (list order aside). Asserted after each make/unmake in debug.
  bool validate() const;

  // ---- search (search/) ----
  Move next_move();   // main-search picker: next move of the node, 0 when none
  Move next_move_staged();  // its slow path: selection, stage changes
  Move next_qmove();  // quiescence picker
  void note_cutoff(Move move);  // killer and history update after a quiet beta cutoff
  void node_killers(Move out[4]) const;  // killer[0], killer[0] two up, killer[1], killer[1] two up
  void score_evasions(bool use_hash_and_killers);
  // Leaves of the legal move tree; board unchanged afterwards. on_root_move,
  // when given, is called as each root move's subtree is entered (never at
  // depth 1), for a progress display.
  uint64_t perft(int depth, void (*on_root_move)(Move) = nullptr);
  void search();       // the node at pstack, one loop over the explicit stack
  void qsearch();      // quiescence search of the node at pstack
  void search_root();  // one iteration at the root (stack[0])
  void print_pv(int score);
  void make_null_move();
  void undo_null_move();
  void unwind_to(int root_hply);  // takes back every move and null move above root_hply
  bool poll_due();                // the node-count input poll; true when the search must stop
  bool qsearch_enter();
  // The bitbase probe of a node, where its ply and last move allow one; true
  // and the score counted from the root when the library answered.
  bool bitbase_hit(int& score);
  // Move-loop steps of the main search, shared with the split-point worker;
  // child_depth .. futile run with the move made and pstack on the child.
  bool enter_move(Move m, bool node_in_check);  // make m; false (taken back) when illegal
  void leave_move();                            // take back the child's move
  void child_depth(Move m, bool node_in_check); // depth, parameter set, extensions
  void reduce_child();                          // late-move reductions
  bool futile(Move m, bool node_in_check);      // true: pruned, best score updated
  // With m taken back and pstack on the node again: m's score a into the
  // node's best score and move, and alpha, bound and PV when it raises alpha.
  // True on a fail high (bound BOUND_LOWER), which the caller finishes.
  bool take_score(Move m, int a);
  // Parallel search at the node at pstack (search/split_point.cpp).
  bool split_node();                 // offer it to idle threads; true when they joined and it is done
  void attach(int slot, Searcher& record);  // record becomes a copy working here for the slot
  void work_at_split();              // a pool record's share of its split_parent's moves
  void copy_result();                // this worker's result into the split node
  void stop_workers();               // stop every record working for this one, nested ones too
};

// Text helpers for moves and squares (board/position_text.cpp).
Move parse_move_text(char* text);
void move_to_text(Move move, char* buffer);    // at least 9 bytes
void square_to_text(Square s, char* buffer);   // at least 3 bytes
std::string move_fields_text(Move move);  // the fields of the move word, for listings

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
