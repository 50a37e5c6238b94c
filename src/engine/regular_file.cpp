/*
 * Reads a whole regular file into memory, refusing other kinds of file and sizes above the
 * caller's limit. Each failure returns no text, a FileFault to branch on and a phrase meant to
 * follow the file's name.
 */
#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace terminus {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

FileRead failed(FileFault fault, std::string error, std::uintmax_t size = 0) {
  return {std::nullopt, fault, std::move(error), size};
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait forever before its type could
  // be checked.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) return failed(FileFault::Missing, "does not exist");
    if (e == EACCES || e == EPERM) return failed(FileFault::Unreadable, std::string("cannot be read: ") + std::strerror(e));
    if (e == ENXIO) return failed(FileFault::NotRegular, "is not a regular file (a socket or a device)");
    return failed(FileFault::ReadFailed, std::string("cannot be opened: ") + std::strerror(e));
  }
  // Closes the descriptor on every return below, early failures included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor, not the path, so the checks hold for the file being read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) return failed(FileFault::ReadFailed, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return failed(FileFault::NotRegular, std::string("is not a regular file (") + kindOf(st.st_mode) + ")");
  const auto size = std::uintmax_t(st.st_size);
  if (size > maxBytes)
    return failed(FileFault::TooLarge, "is too large (" + std::to_string(size) + " bytes; at most " +
                                           std::to_string(maxBytes) + " are read)", size);
  // One read of the size found: a file that shrank meanwhile gives what it still holds, one
  // that grew is read up to the size that passed the limit.
  std::string text(std::size_t(size), '\0');
  std::size_t got = 0;
  // read() may deliver fewer bytes than asked, so `got` tracks the progress; an interrupted call
  // is retried and 0 means end of file.
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(FileFault::ReadFailed, std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    got += std::size_t(n);
  }
  text.resize(got);
  return {std::move(text), FileFault::None, {}, size};
}

}  // namespace terminus
