#pragma once
// The debug log that scripts write diagnostic lines to. The last LineRing::kKeptLines lines
// stay in memory (the play-test runner reads them; written() counts them all), and each is
// echoed to the engine log as "LOG: <line>".
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line_ring.h"

namespace terminus {

class DebugLog {
 public:
  void write(std::string_view line) {
    lines_.push(std::string(line));
    if (echo_) echo_(line);
  }
  /// The kept lines, oldest first.
  const std::deque<std::string>& lines() const { return lines_.lines(); }
  /// Lines written since the start of the run (or the last clear), kept or not.
  size_t written() const { return lines_.written(); }
  void clear() { lines_.clear(); }
  void setEcho(std::function<void(std::string_view)> echo) { echo_ = std::move(echo); }

 private:
  LineRing lines_;
  std::function<void(std::string_view)> echo_;
};

}  // namespace terminus
