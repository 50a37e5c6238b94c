#include "app/session.h"

#include "engine/data_dir.h"
#include "engine/link_config.h"
#include "game/register_game.h"

namespace terminus::app {

std::optional<std::string> openSession(const Options& o, Session& out, bool echo) {
  out.dataFolder = dataDir(o.profile);
  // The store reports while it opens, before the Host's log exists: collect those lines
  // and hand them on, so they reach the log file too.
  Logger startLog;
  startLog.setQuiet(true);
  auto store = SqlitePrefsStore::open(out.dataFolder / kStoreFileName, startLog);
  out.store = store.get();
  out.host = std::make_unique<Host>(HostOptions{.prefs = std::move(store), .registerGame = registerGame});
  Logger& log = out.host->log();
  log.setEcho(echo);
  log.openFile(out.dataFolder / kLogFileName);
  // The store says once, in its own words, when progress cannot be saved and why.
  for (const auto& line : startLog.lines()) {
    auto colon = line.find(": ");
    LogLevel level = line.rfind("ERROR ", 0) == 0     ? LogLevel::Error
                     : line.rfind("WARNING ", 0) == 0 ? LogLevel::Warning
                                                      : LogLevel::Info;
    std::string module = colon == std::string::npos ? "STORE" : line.substr(0, colon);
    if (auto sp = module.find(' '); sp != std::string::npos) module.erase(0, sp + 1);
    std::string message = colon == std::string::npos ? line : line.substr(colon + 2);
    log.write(level, module, message);
  }
  SqlitePrefsStore* view = out.store;
  out.host->engine().setCheckpoint([view] { view->checkpoint(); });
  log.info("CONTENT", "content folder " + o.content.string() + " (" + o.contentFrom + ")");
  configureLinks(out.host->engine().links(), o.content, log);
  if (auto error = out.host->engine().assets().loadContentManifest(o.content)) {
    log.error("CONTENT", *error);
    return error;
  }
  return std::nullopt;
}

}  // namespace terminus::app
