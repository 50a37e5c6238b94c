// Fuzz target: play-test scripts as the runner parses them, against the game's registry and
// the runner's probe. Whatever the bytes, the parser gives steps or line-numbered errors: no
// crash, leak or hang. Built with clang's libFuzzer (tools/fuzz) and, as a plain program that
// replays files, with the game's own compiler (tests/fuzz/replay_main.cpp).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/host.h"
#include "engine/playtest/play_script.h"
#include "engine/playtest/playtest_probe.h"
#include "game/register_game.h"

namespace {

terminus::Registry& registry() {
  static terminus::Host host = [] {
    terminus::HostOptions options{.withKits = false, .registerGame = [](terminus::Registry& r) {
                                    terminus::registerGame(r);
                                    terminus::playtest::registerPlaytestProbe(r);
                                  }};
    return terminus::Host(std::move(options));
  }();
  return host.registry();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  terminus::playtest::PlayScript script = terminus::playtest::parsePlayScript(in, registry());
  (void)script;
  return 0;
}
