/*
 * Opens links by role or by address; both ways end in open(), which checks the address before
 * recording it or handing it to the opener.
 */
#include "platform/links.h"

#include "platform/content_fault.h"

namespace terminus {

bool Links::allowed(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  for (std::string_view scheme : {"http://", "https://", "market://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

bool Links::openRole(std::string_view role) {
  auto it = roles_.find(role);
  if (it == roles_.end()) {
    reportContentFault("no link is configured for '" + std::string(role) + "'" +
                       (unavailable_.empty() ? std::string() : " (" + unavailable_ + ")"));
    return false;
  }
  return open(it->second);
}

bool Links::open(std::string_view url) {
  if (!allowed(url)) {
    if (refusalLog_) refusalLog_("refused to open '" + std::string(url) + "': only http, https and market links open");
    return false;
  }
  // Recorded before the opener runs; an opener failure is only logged, and the result stays true.
  opened_.emplace_back(url);
  if (opener_ && !opener_(opened_.back())) {
    if (refusalLog_) refusalLog_("the opener failed for '" + std::string(url) + "'");
  }
  return true;
}

}  // namespace terminus
