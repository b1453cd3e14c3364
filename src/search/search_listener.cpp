#include "search/search_listener.h"

namespace {

// Searches that nobody listens to (tools, tests, the bench) stay silent.
class QuietListener : public SearchListener {
 public:
  void on_thinking_line(const ThinkingLine&) override {}
  void on_statistics(const SearchStatistics&) override {}
  InputAction on_search_input(const std::string&, const SearchStatus&, SearchRun&) override {
    return InputAction::STOP;
  }
  PollAnswer poll_input(SearchRun&) override { return PollAnswer::NOTHING_WAITING; }
};

QuietListener quiet;

}  // namespace

SearchListener* const quiet_listener = &quiet;
