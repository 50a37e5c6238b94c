#pragma once
// The debug log that scripts write diagnostic lines to. Lines are kept for the run (the
// play-test runner reads them) and echoed to the engine log as "LOG: <line>".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace terminus {

class DebugLog {
 public:
  void write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_) echo_(line);
  }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  void setEcho(std::function<void(std::string_view)> echo) { echo_ = std::move(echo); }

 private:
  std::vector<std::string> lines_;
  std::function<void(std::string_view)> echo_;
};

}  // namespace terminus
