#pragma once

#include <ctime>
#include <string>

namespace terminus {

/// Now in UTC as 20261223T113000Z: the suffix a damaged file is moved aside under, one name
/// per breakage, sorting in time order.
inline std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace terminus
