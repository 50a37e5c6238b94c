#include "app/session.h"

#include "engine/data_dir.h"
#include "engine/link_config.h"
#include "game/register_game.h"

namespace terminus::app {

std::optional<std::string> openSession(const Options& o, Session& out, bool echo, Profile profile) {
  out.dataFolder = dataDir(o.profile);
  // The store reports while it opens, before the Host's log exists: collect those lines
  // and hand them on, so they reach the log file too.
  Logger startLog;
  startLog.setQuiet(true);
  std::unique_ptr<PrefsStore> store;
  if (profile == Profile::Player) {
    auto player = SqlitePrefsStore::open(out.dataFolder / kStoreFileName, startLog);
    out.store = player.get();
    store = std::move(player);
  } else {
    // The demo never opens the player's progress until it hands over to the player.
    Session* session = &out;
    auto demo = std::make_unique<HandoverPrefsStore>([session]() -> std::unique_ptr<PrefsStore> {
      auto player = SqlitePrefsStore::open(session->dataFolder / kStoreFileName, session->host->log());
      session->store = player.get();
      return player;
    });
    out.demo = demo.get();
    store = std::move(demo);
    startLog.info("STORE", "the demo plays on a profile of its own, in memory: the saved progress is not touched");
  }
  out.host = std::make_unique<Host>(HostOptions{.prefs = std::move(store), .registerGame = registerGame, .sceneCache = o.cache});
  Logger& log = out.host->log();
  log.setEcho(echo);
  log.setEchoScriptLines(o.verbose);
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
  Session* session = &out;
  out.host->engine().setCheckpoint([session] {
    if (session->demo) session->demo->sceneLoading();
    if (session->store) session->store->checkpoint();
  });
  log.info("CONTENT", "content folder " + o.content.string() + " (" + o.contentFrom + ")");
  configureLinks(out.host->engine().links(), o.content, log);
  if (auto error = out.host->engine().assets().loadContentManifest(o.content)) {
    log.error("CONTENT", *error);
    return error;
  }
  return std::nullopt;
}

}  // namespace terminus::app
