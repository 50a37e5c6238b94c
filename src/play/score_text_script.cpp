/*
 * Looks up its label once in onBegin; onFrame then writes through it without a check.
 */
#include "play/score_text_script.h"

#include <string>

#include "state/saved_keys.h"

namespace terminus {

void ScoreTextScript::onBegin() { text = object().part<TextLabel>(); }

void ScoreTextScript::onFrame() { text->text = std::to_string(prefs().get(keys::kTotalCoins)); }

}  // namespace terminus
