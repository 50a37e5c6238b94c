#pragma once
// DesktopOpener: opens outbound links on a desktop through its opener program (xdg-open),
// started without a shell: the link is one argument of an argument vector, so nothing in it
// is ever interpreted. Only http and https links reach the program; a market:// link opens
// as the https page configured for it (content/config/links.json), and one with no page
// configured is refused. Every refusal and failure is logged ("LINKS: ...").
//
// The windowed loop calls reap() once per frame: finished openers are collected with
// waitpid(WNOHANG), so none is left a zombie and the frame never waits on one.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/link_config.h"

namespace terminus {

class Links;
class Logger;

class DesktopOpener {
 public:
  struct Options {
    std::string program = "xdg-open";  ///< found on PATH unless it contains a '/'
    MarketPages marketPages;
    /// Called once for each link that did not open (refused, not started, or the opener
    /// ended in failure), after its log line: the window's notice to the player.
    std::function<void(const std::string& url)> failed{};
  };

  DesktopOpener(Logger& log, Options options);
  DesktopOpener(const DesktopOpener&) = delete;
  DesktopOpener& operator=(const DesktopOpener&) = delete;
  /// Collects openers that have finished; never waits for the others.
  ~DesktopOpener();

  /// Starts the opener for `url`. False (and logged) when the link is refused or the
  /// program could not be started; true says only that it started.
  bool open(const std::string& url);
  /// Makes this the opener of `links`; this must outlive that use. A failure is logged here
  /// once, with its reason, and not again by `links`.
  void attach(Links& links);
  /// Collects finished openers and logs those that failed. Call once per frame.
  void reap();
  /// Openers started and not yet collected.
  size_t running() const { return children_.size(); }

  /// The link the program is given for `url`, or nothing and `why`.
  std::optional<std::string> desktopForm(std::string_view url, std::string& why) const;

  /// The market pages of a links file (engine/link_config.h). Nothing and `error` (naming
  /// the file and the JSON pointer) when the file is unreadable or anything in it is wrong.
  static std::optional<MarketPages> loadMarketPages(const std::filesystem::path& file, std::string& error);

 private:
  struct Child {
    int pid;
    std::string url;
  };
  Logger& log_;
  Options options_;
  std::vector<Child> children_;
};

}  // namespace terminus
