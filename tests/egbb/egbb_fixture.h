// Tables for the bitbase tests: the 3-man ones made in the test itself, the
// 4-man ones from the folder that the generating test step fills.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egbb/bitbase_generate.h"
#include "egbb/bitbase_index.h"
#include "egbb/bitbase_probe.h"

namespace egbb_test {

// The five 3-man endings, generated once per test process.
inline const egbb::TableSet& three_man_tables() {
  static std::vector<std::vector<uint8_t>> built;
  static egbb::TableSet set;
  if (built.empty()) {
    built.resize(egbb::ENDING_COUNT);
    for (const char* name : {"kqk", "krk", "kbk", "knk", "kpk"}) {
      int id = egbb::ending_by_name(name);
      egbb::GenerateResult r = egbb::generate(id, set);
      EXPECT_TRUE(r.ok) << name;
      built[size_t(id)] = std::move(r.entries);
      set.data[id] = built[size_t(id)].data();
    }
  }
  return set;
}

inline std::string tables_folder() { return EGBB_TABLES_DIR; }

// A store over the generated folder; skips the test when `needed` is absent.
inline bool open_tables(egbb::TableStore& store, std::initializer_list<const char*> needed) {
  store.load(tables_folder(), 0, 0);
  for (const char* name : needed)
    if (!store.has(egbb::ending_by_name(name))) return false;
  return true;
}

// A position from "K..", square names: {"Ke1", "kh8", "Qd1"} with side.
inline egbb::Position position(int stm, std::initializer_list<const char*> men) {
  egbb::Position p;
  p.stm = stm;
  p.men = 2;
  for (const char* m : men) {
    const char* letters = "_KQRBNPkqrbnp";
    int code = int(std::string(letters).find(m[0]));
    int sq = (m[2] - '1') * 8 + (m[1] - 'a');
    if (code == egbb::W_KING) p.sq[0] = uint8_t(sq);
    else if (code == egbb::B_KING) p.sq[1] = uint8_t(sq);
    else {
      p.piece[p.men] = uint8_t(code);
      p.sq[p.men++] = uint8_t(sq);
    }
  }
  return p;
}

}  // namespace egbb_test
