// The Searcher: one search thread's record. It is a position (the board
// routines work on it directly) plus the search stack of PlyRecords and the
// split-point bookkeeping. The driver's search runs on one of a pool of 64;
// every helper thread works on another while it is attached to a split point.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "search/ply_record.h"

struct PersonalityParams;

// Threads that search together: the main thread and up to three helpers.
// Per-thread tables (slots, a split node's workers) are sized by it.
inline constexpr int MAX_THREADS = 4;

class Searcher : public Position {
 public:
  Searcher();

  int ply = 0;  // distance of the node at pstack from the root
  PlyRecord* pstack;
  PlyRecord stack[MAX_PLY];
  std::atomic<int> stop{0};  // set by the parallel search to end this record's work
  // The parameter set of the position a move leads to, chosen as it is
  // entered: its extensions and futility margin.
  const PersonalityParams* eval_params = nullptr;

  // ---- parallel search (search/split_point.cpp) ----
  // A pool record working at a split point: the Searcher owning the node.
  Searcher* split_parent = nullptr;
  // A Searcher owning a split node: the record working there for each
  // thread slot. Changed under smp_lock or this record's split_lock.
  std::atomic<Searcher*> workers[MAX_THREADS] = {};
  std::atomic<int> n_workers{0};   // non-null entries of workers
  std::atomic<int> split_lock{0};  // guards the split node's record and picker, workers, n_workers
  std::atomic<uint8_t> in_use{0};  // the pool record is taken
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
