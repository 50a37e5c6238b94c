#pragma once
// The engine log. Every line carries its module ("STORE: ...", "SCENE: ..."). Lines go to
// the log file when one is open and stay in memory for the play-test runner; warnings and
// errors also go to stderr, info lines only when echo is on.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace terminus {

enum class LogLevel { Info, Warning, Error };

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
  bool openFile(const std::filesystem::path& file);
  /// Info lines to stdout too (the demo and the windowed game).
  void setEcho(bool on) { echo_ = on; }
  /// Keep warnings and errors off stderr (tests that provoke them on purpose).
  void setQuiet(bool on) { quiet_ = on; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::FILE* file_ = nullptr;
  bool echo_ = false;
  bool quiet_ = false;
};

}  // namespace terminus
