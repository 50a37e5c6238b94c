#pragma once
// What the window draws for the menus' keyboard and gamepad focus (engine/ui_focus.h): a
// bright ring round the focused button, over the scene's UI; and the window's own question
// card ("Back to the title?"), over everything, while it waits for an answer.
#include <string_view>
#include <vector>

#include "engine/ui_layout.h"
#include "platform/handle.h"

namespace terminus::sdl {

class UiOverlay;

/// The ring round the item of `items` (the overlay's last draw) whose part is `focused`;
/// nothing when none is. True when it drew one.
bool drawFocusRing(UiOverlay& overlay, const std::vector<UiItem>& items, Handle focused, int width, int height);
/// A dimmed frame with a card: the question, and the keys that answer it.
void drawQuestion(UiOverlay& overlay, std::string_view question, std::string_view keys, int width, int height);

}  // namespace terminus::sdl
