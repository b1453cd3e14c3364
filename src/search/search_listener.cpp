#include "search/search_listener.h"

namespace {

// Searches started before any protocol is set up (tools, tests) stay silent.
class QuietListener : public SearchListener {
 public:
  void on_thinking_line(const ThinkingLine&) override {}
  void on_statistics(const SearchStatistics&) override {}
  InputAction on_search_input(const std::string&, const SearchStatus&) override { return InputAction::STOP; }
  PollAnswer poll_input(Searcher&) override { return PollAnswer::NOTHING_WAITING; }
};

QuietListener quiet;

}  // namespace

SearchListener* const quiet_listener = &quiet;
SearchListener* search_listener = quiet_listener;
