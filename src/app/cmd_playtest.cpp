#include <cstdio>

#include "app/commands.h"

namespace terminus::app {

int runPlaytests(const Options&, const std::vector<std::string>&) {
  std::fprintf(stderr, "terminus: this command is not built yet\n");
  return kUsage;
}

}  // namespace terminus::app
