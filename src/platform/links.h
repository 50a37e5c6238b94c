#pragma once
// Outbound links (store pages, the developer page). Only http, https and market links
// open; anything else is refused and logged. Headless runs record the link instead.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace terminus {

class Links {
 public:
  /// How a link is opened on this platform; returns false when the opener failed.
  using Opener = std::function<bool(const std::string& url)>;

  /// Opens the link (or records it headless). Returns false when it was refused.
  bool open(std::string_view url);
  /// Every link that was asked for and allowed, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  void setOpener(Opener o) { opener_ = std::move(o); }
  void setRefusalLog(std::function<void(std::string_view)> log) { refusalLog_ = std::move(log); }

  /// http://, https:// and market:// only, with no control characters.
  static bool allowed(std::string_view url);

 private:
  std::vector<std::string> opened_;
  Opener opener_;
  std::function<void(std::string_view)> refusalLog_;
};

}  // namespace terminus
