#pragma once
// Keyboard state for scripts: whether a key went down during the current frame.
#include <optional>
#include <string_view>
#include <unordered_set>

namespace terminus {

enum class Key : int {
  A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0 = '0', Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space = ' ', Return = '\r', Escape = 27, Tab = '\t', Backspace = 8,
  Left = 1000, Right, Up, Down, LeftShift, RightShift, LeftControl, RightControl,
};

/// Key from its name ("C", "Space", "Escape", "Left"); case-insensitive.
std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key k);

class Input {
 public:
  /// True during the frame in which the key went down.
  bool keyDown(Key k) const { return down_.count(int(k)) != 0; }
  /// True while the key is held.
  bool keyHeld(Key k) const { return held_.count(int(k)) != 0; }
  /// True during the frame in which the key went down as the player pressed it, whatever
  /// the key bindings made of it (menus read these: the arrows move the focus even when the
  /// throttle was bound to another key), or as the gamepad's menu buttons stand for it.
  bool menuKeyDown(Key k) const { return menuDown_.count(int(k)) != 0; }

  // Backends and the play-test runner: step 2 of the frame.
  void beginFrame() {
    down_.clear();
    menuDown_.clear();
  }
  /// The key goes down (for scripts and for menus).
  void press(Key k) {
    down_.insert(int(k));
    held_.insert(int(k));
    menuDown_.insert(int(k));
  }
  /// For menus only: the key the player pressed before the bindings, or a gamepad's button.
  void pressForMenus(Key k) { menuDown_.insert(int(k)); }
  void release(Key k) { held_.erase(int(k)); }
  /// Held from now on without going down in this frame (a press between frames, played back).
  void hold(Key k) { held_.insert(int(k)); }
  /// The keys that went down this frame, and those held now (a recorder reads them).
  const std::unordered_set<int>& downKeys() const { return down_; }
  const std::unordered_set<int>& heldKeys() const { return held_; }

 private:
  std::unordered_set<int> down_;
  std::unordered_set<int> held_;
  std::unordered_set<int> menuDown_;
};

}  // namespace terminus
