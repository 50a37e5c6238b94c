/*
 * Hands links to an external program and follows each one until it ends. open turns the link into
 * its desktop form, spawns the program and records the child in children_; reap later polls those
 * children without blocking and drops the finished ones. A failure can therefore surface at once
 * from open or later from reap, and both log it and call options_.failed with the link as it was
 * asked for, not its configured page.
 */
#include "engine/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/links.h"

extern char** environ;

namespace terminus {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

DesktopOpener::DesktopOpener(Logger& log, Options options) : log_(log), options_(std::move(options)) {}

DesktopOpener::~DesktopOpener() { reap(); }

std::optional<std::string> DesktopOpener::desktopForm(std::string_view url, std::string& why) const {
  if (!Links::allowed(url)) {
    why = "only http, https and market links open";
    return std::nullopt;
  }
  if (!startsWith(url, "market://")) return std::string(url);
  auto it = options_.marketPages.find(url);
  if (it == options_.marketPages.end()) {
    why = "no desktop page is configured for this market link";
    return std::nullopt;
  }
  if (!isWebLink(it->second)) {  // pages from loadMarketPages are checked; code-built ones too
    why = "its configured page '" + it->second + "' is not an http or https link";
    return std::nullopt;
  }
  return it->second;
}

bool DesktopOpener::open(const std::string& url) {
  std::string why;
  std::optional<std::string> target = desktopForm(url, why);
  if (!target) {
    log_.warning("LINKS", "refused to open '" + url + "': " + why);
    if (options_.failed) options_.failed(url);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener must not read the game's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A spawned program inherits the caller's blocked and ignored signals. The opener starts with
  // nothing blocked and SIGPIPE back at its default, however the game itself treats them; the two
  // flags set below are what make these settings count.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv needs writable char pointers, so they point into this copy and into target; both live
  // past the spawn call.
  std::string program = options_.program;
  std::vector<char*> argv{program.data(), target->data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself rather than setting errno, hence strerror(rc)
  // below.
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log_.warning("LINKS", "could not start '" + program + "' for '" + url + "': " + std::strerror(rc));
    if (options_.failed) options_.failed(url);
    return false;
  }
  children_.push_back({int(pid), url});
  log_.info("LINKS", "opening '" + *target + "'");
  return true;
}

void DesktopOpener::attach(Links& links) {
  // open() logs every failure itself, with its reason: the link is not logged a second time.
  links.setOpener([this](const std::string& url) {
    open(url);
    return true;
  });
}

void DesktopOpener::reap() {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    // Gives 0 while the child runs, its pid once it has ended, and -1 on error. An error other
    // than EINTR, such as ECHILD when the child was already collected elsewhere, leaves no status
    // to judge, so the entry is dropped without a failure report.
    pid_t r = waitpid(pid_t(it->pid), &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {  // still running, or ask again next frame
      ++it;
      continue;
    }
    if (r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                          : "was ended by signal " + std::to_string(WTERMSIG(status));
      log_.warning("LINKS", "the opener " + how + " for '" + it->url + "'");
      if (options_.failed) options_.failed(it->url);
    }
    it = children_.erase(it);  // collected (or already gone: nothing left to wait for)
  }
}

std::optional<MarketPages> DesktopOpener::loadMarketPages(const std::filesystem::path& file, std::string& error) {
  auto config = loadLinkConfig(file, error);
  if (!config) return std::nullopt;
  return std::move(config->marketPages);
}

}  // namespace terminus
