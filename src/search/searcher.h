// The Searcher: one search thread's record. It is a position (the board
// routines work on it directly) plus the search stack of PlyRecords and the
// split-point bookkeeping. The driver's search runs on the first record of
// the main thread; every thread works on one of its own records while it is
// attached to a split point. Each points to the run record of its search.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "search/ply_record.h"

struct PersonalityParams;
struct SearchRun;

// Threads that search together: the main thread and up to 63 helpers.
// Per-thread tables (slots, a split node's workers) are sized by it; only
// the first thread_count entries are used.
inline constexpr int MAX_THREADS = 64;

// The steps of a main-search node (search/search.cpp).
enum NodeStep : int;

class Searcher : public Position {
 public:
  Searcher();

  // The search this record works for (search/search_run.h): set by the
  // driver on the root record and by a split point on every record that
  // joins it.
  SearchRun* run = nullptr;
  int ply = 0;  // distance of the node at pstack from the root
  int seldepth = 0;  // the deepest ply this record's search has entered
  PlyRecord* pstack;
  PlyRecord stack[MAX_PLY];
  std::atomic<int> stop{0};  // set by the parallel search to end this record's work
  // The parameter set of the position a move leads to, chosen as it is
  // entered, for the search's own rules there: the move's extensions and the
  // futility margin. The evaluation picks its set from the position itself.
  const PersonalityParams* eval_params = nullptr;
  // A strength level's evaluation noise (0: none) and the game's seed for it.
  int eval_noise = 0;
  uint64_t noise_seed = 0;

  // ---- parallel search (search/split_point.cpp) ----
  // A pool record working at a split point: the Searcher owning the node.
  Searcher* split_parent = nullptr;
  // A Searcher owning a split node: the record working there for each
  // thread slot. Changed under smp_lock or this record's split_lock.
  std::atomic<Searcher*> workers[MAX_THREADS] = {};
  std::atomic<int> n_workers{0};   // non-null entries of workers
  std::atomic<int> split_lock{0};  // guards the split node's record and picker, workers, n_workers
  std::atomic<uint8_t> in_use{0};  // the pool record is taken
  // A split node whose picker may still have moves: counted in
  // joinable_splits. Changed under split_lock (set under smp_lock before
  // any worker starts).
  bool joinable = false;
  // The split node is the root, its moves handed out through root_split.
  // Set by the owner before its workers attach.
  bool root_shared = false;
  int slot_index = 0;              // the slot whose thread uses this record

  // The position to search from, at the root: the game board before a
  // search. The root record starts afresh, as on a new board.
  void set_root(const Position& game);
  // A copy of another search record taken at its node: the position, the
  // ply and the shared part of every record from the root down to it.
  void copy_from(const Searcher& src);

  // The node's evaluation into its record; the lazy cut, when allowed, reads
  // the parent's record and the node's window.
  int evaluate_node(int mode);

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
  // Its steps, each returning the next: entry (start, early results, table,
  // bitbase), null move, internal deepening, the move loop's next child and
  // the child's result, the end of the moves.
  NodeStep enter_node();
  NodeStep null_move_stage();
  NodeStep null_move_done(int a);
  NodeStep iid_stage();
  bool singular_candidate(int depth_plies) const;  // the node's hash move may be tested for singularity
  NodeStep finish_iid();
  template <bool RULES>
  NodeStep next_child();
  NodeStep child_done();
  NodeStep moves_done();
  // Node entry shared by the main search, the quiescence search and the
  // root. start_node: nothing picked, made or scored yet. node_decided: a
  // mate nearer than any still to be found, a draw or the end of the stack
  // gives the node its score; true when one did. probe_node: the table's
  // result, the hash move when it may be tried here (pseudo-legal) and the
  // mate-threat bit into the node; returns the entry's score.
  // table_decides: true when that result decides the node (score, move and,
  // when exact, a one-move line set). bitbase_decides: true when the bitbase
  // answered (score and bound set, stored at `draft`).
  void start_node();
  bool node_decided();
  int probe_node(int draft);
  bool table_decides(int hash_score);
  bool bitbase_decides(int draft);
  void qsearch();      // quiescence search of the node at pstack
  // The quiescence score, with the full window, of the board's position as
  // the node one ply below the root (stack[1], whose parent stack[0] lends
  // its evaluation to the lazy estimate); ply and pstack end at the root.
  int qsearch_below_root();
  void search_root();  // one iteration at the root (stack[0])
  void store_root(int draft, int bound, int score, Move move);
  // One thinking line: the root's line with score, the bound the score is
  // (BOUND_EXACT, or a fail-high or fail-low bound), and its place among
  // several lines (multipv, 0 with one line).
  void print_pv(int score, int bound);
  // depth: the iteration's unless given.
  void print_line(const Move* pv, int length, int score, int bound, int line_number, int depth = 0);
  void report_table_depth();
  // One iteration at the root that finds its best `lines` moves, each with
  // an exact score (several-line analysis).
  void search_root_lines(int lines);
  // Root steps shared by both root searches.
  void start_root(int bound);
  uint64_t enter_root_move(int i);
  int search_root_child(int alpha, int beta, int node_type);
  uint64_t leave_root_move(uint64_t nodes_before);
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
  bool late_move_pruned(bool node_in_check);    // true: a late quiet move not searched
  bool exchange_pruned(Move m);                 // before m is made: true when it is not searched
  // With m taken back and pstack on the node again: m's score a into the
  // node's best score and move, and alpha, bound and PV when it raises alpha.
  // True on a fail high (bound BOUND_LOWER), which the caller finishes.
  bool take_score(Move m, int a);
  // Parallel search at the node at pstack (search/split_point.cpp).
  bool split_node();                 // offer it to idle threads; true when they joined and it is done
  void attach(int slot, Searcher& record);  // record becomes a copy working here for the slot
  void work_at_split();              // a pool record's share of its split_parent's moves
  void work_at_root();               // the same at the root: root moves scouted against its alpha
  void leave_split();                // detach from split_parent and give the record back
  // Offers the root's moves not yet searched to idle threads (the root at
  // pstack); true when they joined and the split has ended.
  bool split_root();
  void copy_result();                // this worker's result into the split node
  void stop_workers();               // stop every record working for this one, nested ones too
  void close_to_joining();           // no more late workers here (under split_lock)
};
