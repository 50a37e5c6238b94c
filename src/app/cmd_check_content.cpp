#include <cstdio>

#include "app/commands.h"

namespace terminus::app {

int runCheckContent(const Options&) {
  std::fprintf(stderr, "terminus: this command is not built yet\n");
  return kUsage;
}

}  // namespace terminus::app
