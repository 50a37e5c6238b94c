/*
 * Converts the number to decimal text and overwrites the label.
 */
#include "play/updatecheckpoints.h"

#include <string>

namespace terminus {

void updatecheckpoints::onFrame() { checkpoints->text = std::to_string(i); }

}  // namespace terminus
