#pragma once
// The links file of a content folder, config/links.json: the link that each role of the
// game's buttons opens, and the https page a desktop opens for each market:// link (phones
// open market links in their store app; desktops have none).
//
//   {
//     "links": {"thisGame": "market://details?id=...", "jeepRate": "https://..."},
//     "marketPages": {"market://details?id=...": "https://..."}
//   }
//
// Link values are http://, https:// or market:// links (platform/links.h); anything else
// refuses the whole file, with the JSON pointer of the entry.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace terminus {

class Links;
class Logger;

/// market:// link -> the https page a desktop opens for it.
using MarketPages = std::map<std::string, std::string, std::less<>>;

struct LinkConfig {
  std::map<std::string, std::string, std::less<>> roles;
  MarketPages marketPages;
};

/// An http:// or https:// link that Links allows: what a desktop's opener may be given.
bool isWebLink(std::string_view url);

/// Where a content folder keeps its links file, relative to the folder.
inline constexpr const char* kLinksFile = "config/links.json";

/// Reads a links file. Nothing and `error` (naming the file and the JSON pointer) when the
/// file is unreadable or anything in it is wrong.
std::optional<LinkConfig> loadLinkConfig(const std::filesystem::path& file, std::string& error);

/// Gives `links` the roles of `content`'s links file. A malformed file is logged once here as
/// an error, a missing one as information ("LINKS: ..."); every role then opens nothing and
/// its content fault says why.
void configureLinks(Links& links, const std::filesystem::path& content, Logger& log);

}  // namespace terminus
