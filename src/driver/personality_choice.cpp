#include "driver/personality_choice.h"

#include <string>

#include "driver/output.h"
#include "eval/personality.h"

bool choose_personality(const char* const names[], int count) {
  for (int k = 0; k < count; ++k) {
    std::string messages;
    const bool loaded = load_personality(names[k], personality_params[k], messages);
    print("%s", messages.c_str());
    if (!loaded) return false;
  }
  if (count == 1)
    personality_params[PHASE_MIDDLEGAME] = personality_params[PHASE_ENDGAME] = personality_params[PHASE_OPENING];
  personality_name = names[0];
  return true;
}
