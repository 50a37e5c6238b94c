#pragma once
// The engine log. Every line carries its module ("STORE: ...", "SCENE: ..."). Lines go to
// the log file when one is open and stay in memory for the play-test runner; warnings and
// errors also go to stderr, info lines only when echo is on.
//
// The file and the terminal get a line the same as the one before only once: the repeats
// are counted and said in one line ("LOG: the line above 599 more times") when another
// line comes, the file changes or the log closes. A script that logs every frame would
// otherwise write sixty lines a second. Memory keeps the last LineRing::kKeptLines lines as
// written, each one, and counts them all (written()).
//
// Lines of the scripts' debug log (module "LOG") reach the terminal only when asked for
// (setEchoScriptLines: --verbose); they always go to the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_ring.h"

namespace terminus {

enum class LogLevel { Info, Warning, Error };

inline constexpr std::uintmax_t kLogRotateBytes = 4u << 20;

class Logger {
 public:
  Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  ~Logger();

  void info(std::string_view module, std::string_view message) { write(LogLevel::Info, module, message); }
  void warning(std::string_view module, std::string_view message) { write(LogLevel::Warning, module, message); }
  void error(std::string_view module, std::string_view message) { write(LogLevel::Error, module, message); }
  void write(LogLevel level, std::string_view module, std::string_view message);

  /// Append to this file from now on; returns false (and says so on stderr) when it cannot.
  /// A file already larger than kLogRotateBytes is first moved to "<file>.1" (replacing
  /// the one before), so the log of many sessions stays within two files of that size.
  bool openFile(const std::filesystem::path& file);
  /// Info lines to stdout too (the demo and the windowed game).
  void setEcho(bool on) { echo_ = on; }
  /// The scripts' debug lines ("LOG: ...") on the terminal too (--verbose); off by default.
  void setEchoScriptLines(bool on) { echoScript_ = on; }
  /// Keep warnings and errors off stderr (tests that provoke them on purpose).
  void setQuiet(bool on) { quiet_ = on; }
  /// The kept lines, oldest first.
  const std::deque<std::string>& lines() const { return lines_.lines(); }
  /// Lines written since the start, kept or not; at() reads one by that count.
  size_t written() const { return lines_.written(); }
  const std::string* at(size_t number) const { return lines_.at(number); }

 private:
  void emit(LogLevel level, std::string_view module, const std::string& line);
  void sayRepeats();

  LineRing lines_;
  std::FILE* file_ = nullptr;
  // The last line the file and the terminal got, and how often it came again since.
  std::string last_;
  std::string lastModule_;
  LogLevel lastLevel_ = LogLevel::Info;
  long repeats_ = 0;
  bool echo_ = false;
  bool echoScript_ = false;
  bool quiet_ = false;
};

}  // namespace terminus
