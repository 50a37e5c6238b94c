#pragma once
// Outbound links (store pages, the developer page). Only http, https and market links
// open; anything else is refused and logged. Headless runs record the link instead.
//
// The links that the game's buttons open are configuration, named by role ("thisGame",
// "jeepRate", ...): the engine reads them from content/config/links.json at start, and a
// script opens one with links().openRole("jeepRate").
#include <functional>
#include <map>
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
  /// Opens the link configured for `role`. A role with no link (or no usable links file) is
  /// a content fault, reported once per script and place; nothing opens.
  bool openRole(std::string_view role);
  /// The configured links by role; `unavailable` says why there are none, when a links file
  /// is missing or malformed ("content/config/links.json: is not valid JSON").
  void setRoles(std::map<std::string, std::string, std::less<>> roles, std::string unavailable = {}) {
    roles_ = std::move(roles);
    unavailable_ = std::move(unavailable);
  }
  const std::map<std::string, std::string, std::less<>>& roles() const { return roles_; }

  /// Every link that was asked for and allowed, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  void setOpener(Opener o) { opener_ = std::move(o); }
  void setRefusalLog(std::function<void(std::string_view)> log) { refusalLog_ = std::move(log); }

  /// http://, https:// and market:// only, with no control characters.
  static bool allowed(std::string_view url);

 private:
  std::map<std::string, std::string, std::less<>> roles_;
  std::string unavailable_ = "no links are configured";
  std::vector<std::string> opened_;
  Opener opener_;
  std::function<void(std::string_view)> refusalLog_;
};

}  // namespace terminus
