#pragma once
// UiFocus: every menu and panel by the keyboard or the gamepad. The engine runs it in step 2
// of every frame, after the input and the clicks, on the menu keys that went down
// (Input::menuKeyDown: the keys as the player pressed them, and the gamepad's as the bridge
// gives them):
//
//   arrows, D-pad   the focus moves to the nearest button that way (the first arrow press
//                   focuses the first button)
//   Tab             the next button in reading order (left to right, then top to bottom);
//                   with Shift held, the one before
//   Return, Space, gamepad A    presses the focused button (as a click would)
//   Escape, gamepad B or Start  presses the panel's back button, else the level's pause
//                   button; unanswered (escapeUnanswered) when there is neither
//
// Which buttons take the focus is computed from the layout, never listed per scene: the
// buttons drawn on the reference canvas (engine/ui_layout.h) that are interactable and that
// a click at their centre would reach (so not those under a veil that `blocksClicks`, nor
// under another button), in reading order. A *back button* is one whose object's name or
// caption begins with "back" or is "close" or "resume" (any case); a *pause button* is one
// bound to the handler "Pause".
//
// While a pause button can take the focus a level is being driven: the arrows and Space are
// the vehicle's (Tab and Return still reach the level's own buttons, and Escape pauses). A
// veil over the level (the pause or the complete panel) hides the pause button, and the
// arrows and Space work on the panel again.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui_layout.h"
#include "platform/handle.h"

namespace terminus {

class Input;
class Part;
class Scene;
class UiButton;

enum class FocusMove { Left, Right, Up, Down, Next, Previous };

/// The buttons that may take the focus among laid-out `items`, in reading order.
std::vector<const UiItem*> focusableButtons(const std::vector<UiItem>& items);
/// Where the focus goes from `from` (one of `order`, or null for none yet): the nearest
/// button that way, or the next or previous in `order` (wrapping). Null when `order` is
/// empty; `from` itself when nothing lies that way.
const UiItem* moveFocus(const std::vector<const UiItem*>& order, const UiItem* from, FocusMove move);
bool isBackButton(const UiButton& button);
bool isPauseButton(const UiButton& button);

class UiFocus {
 public:
  void sceneStarted(Scene& scene);
  void sceneEnded();

  /// Step 2: acts on the menu keys that went down this frame.
  void frame(const Input& input);

  /// The focused button (shown by the window), or null; it may have gone since (check the
  /// handle against what is drawn).
  Handle focused() const { return focused_; }
  /// Escape (or the gamepad's B or Start) went down this frame and found neither a back nor
  /// a pause button: the window decides (back to the title, or quit).
  bool escapeUnanswered() const { return escapeUnanswered_; }
  /// A level is being driven: the menu keys are the vehicle's.
  bool driving() const { return driving_; }

 private:
  std::vector<UiItem> layout() const;

  Scene* scene_ = nullptr;
  std::vector<Part*> uiParts_;  // TextLabel, UiButton and UI Sprite parts in scene order
  Handle focused_{};
  bool escapeUnanswered_ = false;
  bool driving_ = false;
};

}  // namespace terminus
