/*
 * Holds the player's preferences in memory, turns them into JSON and back, and keeps them in one
 * file per user. A load goes from settingsFile() through loadSettings() and parseSettings(), which
 * accepts a document whole or not at all. A change goes through Settings::change(), which brings
 * values into range, raises the serial and, once attachFile() has given a path, hands the result
 * to saveSettings(). Volumes are floats in memory and whole percentages in the file, and the same
 * rounding serves both. The action table links the key bindings, their names in the file and the
 * keys the game code reads.
 */
#include "engine/settings.h"

#include "engine/messages.h"
#include "platform/ui_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/regular_file.h"
#include "engine/utc_stamp.h"

namespace terminus {

namespace fs = std::filesystem;
using nlohmann::json;

// Indexed by the numeric value of Action, so the rows must stay in the enum's order. The second
// column is the name under "keys" in the settings file: renaming one makes a player's saved
// binding for it go unread.
const std::array<ActionInfo, kActionCount> kActions{{
    {Action::Throttle, "throttle", N_("Throttle"), Key::Up},
    {Action::Brake, "brake", N_("Brake / reverse"), Key::Down},
    {Action::SteerLeft, "steerLeft", N_("Steer left"), Key::Left},
    {Action::SteerRight, "steerRight", N_("Steer right"), Key::Right},
    {Action::Handbrake, "handbrake", N_("Handbrake"), Key::Space},
    {Action::CameraView, "cameraView", N_("Camera view"), Key::Num5},
}};

const ActionInfo& actionInfo(Action a) { return kActions[size_t(a)]; }

std::array<Key, kActionCount> KeyMap::defaults() {
  std::array<Key, kActionCount> keys{};
  for (size_t i = 0; i < kActionCount; ++i) keys[i] = kActions[i].gameKey;
  return keys;
}

// Keeps one key per action by swapping: with Throttle on Up and Brake on Down, binding Throttle to
// Down moves Brake to Up. Escape is refused because takeKey() uses it to cancel, and so is a key
// whose name is "?", which could not be told apart in the file.
bool KeyMap::bind(Action a, Key key) {
  if (key == Key::Escape || std::string_view(keyName(key)) == "?") return false;
  const size_t at = size_t(a);
  for (size_t i = 0; i < kActionCount; ++i)
    if (i != at && keys[i] == key) keys[i] = keys[at];
  keys[at] = key;
  return true;
}

// Maps the key pressed to the key the game code expects. With Throttle moved from Up to a key no
// action uses, that key gives Up, and Up itself gives nothing. Keys that no action has or had by
// default pass through unchanged.
std::optional<Key> KeyMap::translate(Key physical) const {
  // Current bindings are searched before the defaults: after a swap, Down is both Throttle's key
  // and Brake's default, and it must give Up rather than nothing.
  for (size_t i = 0; i < kActionCount; ++i)
    if (keys[i] == physical) return kActions[i].gameKey;
  for (const ActionInfo& a : kActions)
    if (a.gameKey == physical) return std::nullopt;  // its action now has another key
  return physical;
}

// Takes digits, one lowercase x and digits, with no signs or spaces. The error text is written
// only on failure.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text, std::string& error) {
  auto number = [](std::string_view digits, int& out) {
    // Five digits at most keep the sum at 99999 or below, so the int cannot overflow before the
    // range check.
    if (digits.empty() || digits.size() > 5) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  // Splits at the first x. A second one, as in 1280x720x2, lands in the height part and fails
  // there as a non-digit.
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) {
    error = "expected WIDTHxHEIGHT in decimal digits, like 1280x720, got '" + std::string(text) + "'";
    return std::nullopt;
  }
  if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowWidth || h > kMaxWindowHeight) {
    error = "a window of " + std::string(text) + " is outside " + std::to_string(kMinWindowWidth) + "x" +
            std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowWidth) + "x" +
            std::to_string(kMaxWindowHeight);
    return std::nullopt;
  }
  return std::make_pair(w, h);
}

// The result is never empty: when no listed size fits the desktop, it holds the one with the
// smallest area. fitWindowSize() depends on this when it dereferences its maximum.
std::vector<std::pair<int, int>> windowSizesFitting(DesktopArea area) {
  std::vector<std::pair<int, int>> out;
  for (auto size : kWindowSizes)
    if (area.fits(size.first, size.second)) out.push_back(size);
  if (out.empty())
    out.push_back(*std::min_element(kWindowSizes.begin(), kWindowSizes.end(),
                                    [](auto a, auto b) { return a.first * a.second < b.first * b.second; }));
  return out;
}

// A size that fits is returned as it is, even when it is not in the list. Otherwise the listed
// size with the largest area that fits is taken, so the window's shape may change.
std::pair<int, int> fitWindowSize(std::pair<int, int> size, DesktopArea area) {
  if (area.fits(size.first, size.second)) return size;
  auto fitting = windowSizesFitting(area);
  return *std::max_element(fitting.begin(), fitting.end(),
                           [](auto a, auto b) { return a.first * a.second < b.first * b.second; });
}

// A value that is not finite counts as full volume, and it is tested first because clamp and
// lround give no useful result for NaN. Otherwise 0.756 gives 76, and 1.3 gives 100.
int volumePercent(float volume) {
  return std::isfinite(volume) ? int(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100)) : 100;
}

namespace {
float fromPercent(int percent) { return float(percent) / 100.0f; }
}  // namespace

// The first usable base wins: XDG_CONFIG_HOME, then HOME, then the account's home from the
// password database. An empty variable counts as unset. The last resort is a relative path, so it
// depends on the working directory.
fs::path settingsFile() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;  // a relative value is to be ignored, say the XDG rules
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    base = fs::path(pw->pw_dir) / ".config";
  } else {
    base = "terminus-config";
  }
  return base / "terminus" / "settings.json";
}

// Writes the names and ranges parseSettings() reads, so a field added here needs its reader there.
// Volumes go out as integers, which the reader takes as percentages.
std::string settingsJson(const PlayerSettings& s) {
  json keys = json::object();
  for (const ActionInfo& a : kActions) keys[a.name] = keyName(s.keys.of(a.action));
  json doc = {
      {"fullscreen", s.fullscreen},
      {"window", {{"width", s.width}, {"height", s.height}}},
      {"volume",
       {{"master", volumePercent(s.masterVolume)},
        {"music", volumePercent(s.musicVolume)},
        {"effects", volumePercent(s.effectsVolume)}}},
      {"ghost", s.ghost},
      {"keys", keys},
      {"particles", s.particles == ParticleLevel::Full ? "full" : s.particles == ParticleLevel::Reduced ? "reduced" : "off"},
      {"uiScale", s.uiScale},
      {"highContrast", s.highContrast},
      {"language", s.language},
      {"captions", s.captions == Captions::On ? "on" : s.captions == Captions::Off ? "off" : "auto"},
  };
  return doc.dump(2) + "\n";
}

bool parseSettings(std::string_view text, PlayerSettings& out, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // Collects into a fresh object, so absent keys get their defaults, and a failure halfway leaves
  // the caller's settings untouched.
  PlayerSettings s;
  auto fail = [&](const std::string& what) {
    error = what;
    return false;
  };
  // Keys this version does not know are left alone: a newer game may have written them.
  if (auto f = doc.find("fullscreen"); f != doc.end()) {
    if (!f->is_boolean()) return fail("fullscreen: expected true or false");
    s.fullscreen = f->get<bool>();
  }
  if (auto g = doc.find("ghost"); g != doc.end()) {
    if (!g->is_boolean()) return fail("ghost: expected true or false");
    s.ghost = g->get<bool>();
  }
  if (auto w = doc.find("window"); w != doc.end()) {
    if (!w->is_object()) return fail("window: expected {\"width\", \"height\"}");
    // An absent member is accepted and leaves the default. The range is checked at 64 bits before
    // narrowing, so a huge number cannot wrap into a valid int. 1280.0 is refused, being a float
    // in JSON.
    auto size = [&](const char* key, int min, int max, int& to) {
      auto v = w->find(key);
      if (v == w->end()) return true;
      if (!v->is_number_integer() || v->get<int64_t>() < min || v->get<int64_t>() > max) return false;
      to = int(v->get<int64_t>());
      return true;
    };
    if (!size("width", kMinWindowWidth, kMaxWindowWidth, s.width))
      return fail("window.width: expected a whole number from " + std::to_string(kMinWindowWidth) + " to " +
                  std::to_string(kMaxWindowWidth));
    if (!size("height", kMinWindowHeight, kMaxWindowHeight, s.height))
      return fail("window.height: expected a whole number from " + std::to_string(kMinWindowHeight) + " to " +
                  std::to_string(kMaxWindowHeight));
  }
  if (auto v = doc.find("volume"); v != doc.end()) {
    if (!v->is_object()) return fail("volume: expected {\"master\", \"music\", \"effects\"}");
    // The JSON type decides the meaning: 1 is one percent, while 1.0 is full volume.
    for (auto [key, to] : {std::pair{"master", &s.masterVolume}, {"music", &s.musicVolume}, {"effects", &s.effectsVolume}}) {
      auto n = v->find(key);
      if (n == v->end()) continue;
      // A whole number is a percentage; a fraction from 0 to 1 (0.8) is how older versions
      // wrote it, and is read to the nearest percent.
      if (n->is_number_integer() && n->get<int64_t>() >= 0 && n->get<int64_t>() <= 100) {
        *to = fromPercent(int(n->get<int64_t>()));
      } else if (n->is_number_float() && std::isfinite(n->get<double>()) && n->get<double>() >= 0 &&
                 n->get<double>() <= 1) {
        *to = fromPercent(int(std::lround(n->get<double>() * 100)));
      } else {
        return fail(std::string("volume.") + key + ": expected a whole percentage from 0 to 100");
      }
    }
  }
  if (auto k = doc.find("keys"); k != doc.end()) {
    if (!k->is_object()) return fail("keys: expected an object of action to key name");
    for (const ActionInfo& a : kActions) {
      auto n = k->find(a.name);
      if (n == k->end()) continue;
      std::optional<Key> key = n->is_string() ? keyFromName(n->get<std::string>()) : std::nullopt;
      // Binding in table order with swaps lets any set of distinct keys load exactly. If throttle
      // and brake both name Down, throttle takes it first and brake gets Up, then brake takes Down
      // back and throttle returns to Up.
      if (!key || !s.keys.bind(a.action, *key)) return fail(std::string("keys.") + a.name + ": expected a key name");
    }
  }
  if (auto f = doc.find("particles"); f != doc.end()) {
    // Comparing a JSON value of another type with a string is simply false, so a number or null
    // here reaches the failure branch.
    if (*f == "full") s.particles = ParticleLevel::Full;
    else if (*f == "reduced") s.particles = ParticleLevel::Reduced;
    else if (*f == "off") s.particles = ParticleLevel::Off;
    else return fail("particles: expected \"full\", \"reduced\" or \"off\"");
  }
  if (auto u = doc.find("uiScale"); u != doc.end()) {
    const bool step = u->is_number_integer() && std::find(kUiScaleSteps.begin(), kUiScaleSteps.end(),
                                                          u->get<int64_t>()) != kUiScaleSteps.end();
    if (!step) return fail("uiScale: expected one of 75, 100, 125, 150, 175, 200 (percent)");
    s.uiScale = int(u->get<int64_t>());
  }
  if (auto h = doc.find("highContrast"); h != doc.end()) {
    if (!h->is_boolean()) return fail("highContrast: expected true or false");
    s.highContrast = h->get<bool>();
  }
  if (auto c = doc.find("captions"); c != doc.end()) {
    if (*c == "auto") s.captions = Captions::Auto;
    else if (*c == "on") s.captions = Captions::On;
    else if (*c == "off") s.captions = Captions::Off;
    else return fail("captions: expected \"auto\", \"on\" or \"off\"");
  }
  if (auto l = doc.find("language"); l != doc.end()) {
    // Empty: the environment's. A code written by a newer game with more languages is
    // refused like any other value out of range.
    const LanguageInfo* known = l->is_string() ? shippedLanguage(l->get<std::string>()) : nullptr;
    // The string test comes first because get would throw on another type. The code must also
    // equal the shipped one exactly, so a looser match by the lookup is not stored.
    if (!l->is_string() || (!l->get<std::string>().empty() && (!known || l->get<std::string>() != known->code))) {
      std::string codes;
      for (const LanguageInfo& lang : shippedLanguages()) codes += std::string(codes.empty() ? "" : ", ") + lang.code;
      return fail("language: expected \"\" (the system's) or one of " + codes);
    }
    s.language = l->get<std::string>();
  }
  out = s;
  return true;
}

namespace {

std::string errnoText(const char* what, const fs::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// write() may accept only part of the text, so the loop goes on from where it stopped. A signal
// that interrupts it before any byte is written is no failure.
bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

namespace {

/// The temporary file of a save by this process: its own name per process, so two games
/// saving at once never write into one file.
fs::path tempFileOf(const fs::path& file, pid_t pid) {
  // The name is appended to the full path, giving settings.json.tmp-1234 beside the target. Being
  // in the same folder keeps the later rename within one file system.
  fs::path temp = file;
  temp += ".tmp-" + std::to_string(pid);
  return temp;
}

/// Temporary files of saves cut short (their process is gone) go.
void removeStaleTemps(const fs::path& file) {
  // Must match the naming in tempFileOf(), or leftovers would not be found.
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Only a plain process number qualifies, and nine digits fit a 32-bit pid, so other files
    // sharing the prefix are left alone.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(digits));
    // Signal 0 delivers nothing and only tests whether the process exists. A refusal for lack of
    // permission means it does, so only ESRCH leads to removal.
    if (::kill(pid, 0) != 0 && errno == ESRCH) fs::remove(e.path(), ec);
  }
}

}  // namespace

// A missing file gives the defaults with no problem reported. An unreadable one stays in place and
// turns saving off, a read-only one is used but turns saving off, and damaged content is moved
// aside.
SettingsLoad loadSettings(const fs::path& file) {
  SettingsLoad out;
  std::error_code ec;
  removeStaleTemps(file);
  struct stat st {};
  // Only absence ends the load here. After any other stat failure the mode stays zero, so text
  // that is read all the same counts as not readable by its owner.
  if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) return out;
  // A file the player cannot read is not damage: it stays where it is, and since it cannot
  // be read it is not replaced either. Its mode counts as well as the open: an account that
  // permissions do not bind (root) would read a file its owner made mode 000.
  FileRead read = readRegularFile(file, kMaxSettingsBytes);
  if (read.fault == FileFault::Unreadable || read.fault == FileFault::NotRegular ||
      (read.text && (st.st_mode & S_IRUSR) == 0)) {
    if (read.error.empty()) read.error = "cannot be read: it is not readable by its owner";
    out.saveable = false;
    out.problem = file.string() + " " + read.error + "; it is left as it is, the default settings are used, and "
                  "settings will not be saved this run";
    return out;
  }
  std::string why = read.error;
  // JSON holds no NUL byte; the parser would take one for the end of the text and accept
  // whatever follows it.
  if (read.text && read.text->find('\0') != std::string::npos)
    why = "holds a NUL byte at byte " + std::to_string(read.text->find('\0')) + " (not JSON)";
  else if (read.text && parseSettings(*read.text, out.settings, why)) {
    // A file the player made read-only is theirs to keep: it is read, never replaced.
    if ((st.st_mode & S_IWUSR) == 0 || ::access(file.c_str(), W_OK) != 0) {
      out.saveable = false;
      out.problem = file.string() + " is read-only; it is read, and settings will not be saved this run";
    }
    return out;
  }
  out.settings = PlayerSettings{};
  fs::path aside = file;
  aside += ".damaged-" + utcStamp();
  // Rename would replace an existing file of that name, so a second damaged file within the same
  // stamp gets -2, the next -3.
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = file;
    aside += ".damaged-" + utcStamp() + "-" + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  out.problem = file.string() + " " + why + "; " +
                (ec ? "it could not be moved aside (" + ec.message() + ")" : "it was kept as " + aside.string()) +
                " and the default settings are used";
  return out;
}

// Returns nothing on success, else the reason. The text goes to a temporary file that then
// replaces the real one in a single rename, so a failed write leaves the old settings whole.
std::optional<std::string> saveSettings(const fs::path& file, const PlayerSettings& settings, const SaveHooks& hooks) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  // The error is not looked at here: if the folder is still missing, creating the temporary file
  // fails and reports it.
  fs::create_directories(folder, ec);
  const fs::path temp = tempFileOf(file, ::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errnoText("cannot create", temp);
  // The contents are flushed before the rename; otherwise a crash could leave the final name
  // pointing at incomplete data.
  const bool written = writeAll(fd, settingsJson(settings)) && ::fsync(fd) == 0;
  // The message is built before close and unlink, since either may overwrite errno.
  std::string failure = written ? std::string() : errnoText("cannot write", temp);
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return failure;
  }
  // At this point the temporary file is complete and the old settings file is still in place.
  if (hooks.beforeRename) hooks.beforeRename();
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    failure = errnoText("cannot replace", file);
    ::unlink(temp.c_str());
    return failure;
  }
  // The rename itself lasts once the folder's entry is on disk.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

void Settings::attachFile(fs::path file, fs::path saveFolder, Logger* log) {
  file_ = std::move(file);
  saveFolder_ = std::move(saveFolder);
  log_ = log;
}

// Replaces the values as given, without rounding, clamping or saving, and raises the serial even
// when nothing differs.
void Settings::reset(const PlayerSettings& s) {
  current_ = s;
  ++serial_;
}

// The edit works on a copy, which is brought into range before the comparison. A slider moving
// from 0.80 to 0.801 rounds back to 80 percent and so causes neither a new serial nor a write.
void Settings::change(const std::function<void(PlayerSettings&)>& edit) {
  PlayerSettings next = current_;
  edit(next);
  for (float* v : {&next.masterVolume, &next.musicVolume, &next.effectsVolume}) *v = fromPercent(volumePercent(*v));
  next.width = std::clamp(next.width, kMinWindowWidth, kMaxWindowWidth);
  next.height = std::clamp(next.height, kMinWindowHeight, kMaxWindowHeight);
  if (next == current_) return;
  current_ = next;
  ++serial_;
  if (file_.empty()) return;
  // The new values are already current, so a failed save does not undo the change. Only the first
  // failure is logged, which keeps a full disk from producing a warning for each edit.
  if (auto failed = saveSettings(file_, current_)) {
    if (log_ && !saveWarned_) log_->warning("SETTINGS", *failed + "; changes hold for this run only");
    saveWarned_ = true;
  }
}

// Returns true when the key was consumed by a pending rebind, Escape included, so the caller can
// keep it from acting elsewhere.
bool Settings::takeKey(Key k) {
  if (!awaiting_) return false;
  const Action a = *awaiting_;
  awaiting_.reset();
  // Raised here because the wait has ended even if no binding changes. A key that bind() refuses
  // leaves the copy equal, so change() then stops early.
  ++serial_;
  if (k != Key::Escape) change([&](PlayerSettings& s) { s.keys.bind(a, k); });
  return true;
}

}  // namespace terminus
