#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace terminus {

namespace {
constexpr std::string_view kScriptModule = "LOG";  // the scripts' debug log, echoed by the engine
}  // namespace

Logger::~Logger() {
  sayRepeats();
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
  lines_.push(line);
  if (repeats_ >= 0 && level == lastLevel_ && line == last_) {
    ++repeats_;
    return;
  }
  sayRepeats();
  emit(level, module, line);
  last_ = std::move(line);
  lastModule_ = module;
  lastLevel_ = level;
  repeats_ = 0;
}

void Logger::emit(LogLevel level, std::string_view module, const std::string& line) {
  if (file_) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }
  if (level != LogLevel::Info && !quiet_) {
    std::fprintf(stderr, "%s\n", line.c_str());
  } else if (level == LogLevel::Info && echo_ && (echoScript_ || module != kScriptModule)) {
    std::printf("%s\n", line.c_str());
  }
}

void Logger::sayRepeats() {
  if (repeats_ > 0) {
    std::string prefix = lastLevel_ == LogLevel::Warning ? "WARNING " : lastLevel_ == LogLevel::Error ? "ERROR " : "";
    emit(lastLevel_, lastModule_, prefix + lastModule_ + ": the line above " + std::to_string(repeats_) +
                         (repeats_ == 1 ? " more time" : " more times"));
  }
  repeats_ = 0;
}

bool Logger::openFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kLogRotateBytes) {
    auto older = file;
    older += ".1";
    std::filesystem::rename(file, older, ec);
    if (ec) std::fprintf(stderr, "LOG: cannot move the log file %s aside: %s\n", file.c_str(), ec.message().c_str());
  }
  // Opened without blocking and checked: a FIFO in the log's place would otherwise hold
  // the game until something read it.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  struct stat st {};
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // (A FIFO nothing reads refuses the open itself, with ENXIO.)
  const bool special = (fd >= 0 && !regular) || (fd < 0 && errno == ENXIO);
  std::FILE* f = regular && ::fcntl(fd, F_SETFL, O_APPEND) == 0 ? ::fdopen(fd, "a") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "LOG: cannot open the log file %s%s\n", file.c_str(), special ? " (it is not a regular file)" : "");
    return false;
  }
  sayRepeats();
  if (file_) std::fclose(file_);
  file_ = f;
  // The next line goes to the new file even when it repeats the last one of the old.
  repeats_ = -1;
  return true;
}

}  // namespace terminus
