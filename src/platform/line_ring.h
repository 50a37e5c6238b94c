#pragma once
// LineRing: the last lines of a log kept in memory, and how many were ever written. A game
// that logs every frame runs for hours; memory keeps a bounded tail of it, and a reader
// that walks lines by their number from the start (the play-test runner) counts what it
// has seen against written(), not against what is kept.
#include <cstddef>
#include <deque>
#include <string>

namespace terminus {

class LineRing {
 public:
  /// Lines kept by default: a few minutes of a line a frame.
  static constexpr size_t kKeptLines = 10000;

  explicit LineRing(size_t keep = kKeptLines) : keep_(keep ? keep : 1) {}

  void push(std::string line) {
    if (lines_.size() == keep_) lines_.pop_front();
    lines_.push_back(std::move(line));
    ++written_;
  }
  /// The kept lines, oldest first.
  const std::deque<std::string>& lines() const { return lines_; }
  /// Lines written since the start (or the last clear), kept or not.
  size_t written() const { return written_; }
  /// The line with this number (0: the first ever written), or null when it is no longer
  /// kept or not yet written.
  const std::string* at(size_t number) const {
    const size_t first = written_ - lines_.size();
    return number >= first && number < written_ ? &lines_[number - first] : nullptr;
  }
  void clear() {
    lines_.clear();
    written_ = 0;
  }

 private:
  std::deque<std::string> lines_;
  size_t keep_;
  size_t written_ = 0;
};

}  // namespace terminus
