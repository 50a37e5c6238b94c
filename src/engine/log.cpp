#include "engine/log.h"

#include <cstdio>

namespace terminus {

Logger::~Logger() {
  if (file_) std::fclose(file_);
}

void Logger::write(LogLevel level, std::string_view module, std::string_view message) {
  std::string line;
  line.reserve(module.size() + message.size() + 12);
  if (level == LogLevel::Warning) line += "WARNING ";
  if (level == LogLevel::Error) line += "ERROR ";
  line += module;
  line += ": ";
  line += message;
  lines_.push_back(line);
  if (file_) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }
  if (level != LogLevel::Info && !quiet_) {
    std::fprintf(stderr, "%s\n", line.c_str());
  } else if (level == LogLevel::Info && echo_) {
    std::printf("%s\n", line.c_str());
  }
}

bool Logger::openFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (!f) {
    std::fprintf(stderr, "LOG: cannot open the log file %s\n", file.c_str());
    return false;
  }
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

}  // namespace terminus
