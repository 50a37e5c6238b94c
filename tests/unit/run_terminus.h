#pragma once
// Runs the real terminus executable as a user would, from a shell, and collects what it
// printed: for tests of commands, exit codes and messages.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace terminus::test {

struct RunResult {
  int exitCode = -1;
  std::vector<std::string> lines;  // standard output, line by line
  std::string out;                 // standard output
  std::string err;                 // standard error
};

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

/// `env terminus args`, with its output kept in `scratch` (a folder of the test's own).
/// `args` and `env` are shell text: quote paths with quoted(). The game reads its scenes
/// from their files, never the player's scene cache, unless `env` sets TERMINUS_CACHE.
inline RunResult runTerminus(const std::string& args, const std::filesystem::path& scratch,
                             const std::string& env = "") {
  std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  std::string cmd = "TERMINUS_CACHE=off " + env + " " + quoted(TERMINUS_BINARY) + " " + args + " >" + quoted(out.string()) + " 2>" +
                    quoted(err.string()) + " </dev/null";
  int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::filesystem::path& f) {
    std::ifstream in(f);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) r.lines.push_back(line);
  return r;
}

}  // namespace terminus::test
