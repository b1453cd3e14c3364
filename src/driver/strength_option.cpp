/*
 * Holds the one strength level and copies it into requests, so a changed setting reaches requests
 * built later, not those already made.
 */
#include "driver/strength_option.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace {

uint64_t fresh_seed() {
  std::random_device device;
  const uint64_t clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  // The clock is mixed in so that seeds can differ even where random_device repeats its sequence.
  return (uint64_t(device()) << 32 ^ device()) ^ clock * 0x9E3779B97F4A7C15ULL;
}

}  // namespace

StrengthLevel strength_level{false, LEVEL_ELO_MAX, fresh_seed()};

int set_level_elo(int elo) { return strength_level.elo = std::clamp(elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX); }

void set_limit_strength(bool on) { strength_level.on = on; }

void new_level_game() { strength_level.game_seed = fresh_seed(); }

void apply_strength_level(SearchRequest& request) { request.level = strength_level; }
