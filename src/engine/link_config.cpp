/*
 * Turns the links file into a LinkConfig and hands its roles to Links. loadLinkConfig checks
 * entries one by one and gives up at the first wrong one, so a half-filled config is never
 * returned. configureLinks tests the path, then existence, then the content; a failure at any of
 * these gives Links an empty set of roles together with the reason.
 */
#include "engine/link_config.h"

#include "engine/log.h"
#include "engine/scene_json.h"
#include "engine/scene_paths.h"
#include "platform/links.h"

namespace terminus {

namespace {
// substr stops at the end of s, so a text shorter than the prefix compares unequal and nothing is
// read past it.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
}  // namespace

bool isWebLink(std::string_view url) {
  return Links::allowed(url) && (startsWith(url, "http://") || startsWith(url, "https://"));
}

std::optional<LinkConfig> loadLinkConfig(const std::filesystem::path& file, std::string& error) {
  using nlohmann::json;
  json doc;
  if (!readContentJson(file, doc, error)) return std::nullopt;
  // Fills error and yields nullopt in one step, so a check can leave the load with a single
  // return.
  auto fail = [&](const std::string& pointer, const std::string& what) {
    error = file.string() + ": " + printedPointer(pointer) + ": " + what;
    return std::nullopt;
  };
  if (!doc.is_object()) return fail("", "expected an object with \"links\" and \"marketPages\"");
  LinkConfig config;
  for (auto& [key, value] : doc.items()) {
    const std::string at = pointerKey("", key);
    if (key != "links" && key != "marketPages") return fail(at, "expected \"links\" or \"marketPages\"");
    if (!value.is_object()) return fail(at, "expected an object, got " + describeJson(value));
    for (auto& [name, link] : value.items()) {
      const std::string where = pointerKey(at, name);
      if (!link.is_string()) return fail(where, "expected a link, got " + describeJson(link));
      const std::string& url = link.get_ref<const std::string&>();
      if (key == "links") {
        if (!Links::allowed(url)) return fail(where, "expected an http://, https:// or market:// link");
        config.roles.emplace(name, url);
      } else {
        if (!startsWith(name, "market://") || !Links::allowed(name))
          return fail(where, "expected a market:// link as the key");
        if (!isWebLink(url)) return fail(where, "expected an http:// or https:// page as the value");
        config.marketPages.emplace(name, url);
      }
    }
  }
  return config;
}

void configureLinks(Links& links, const std::filesystem::path& content, Logger& log) {
  const std::filesystem::path file = content / kLinksFile;
  std::error_code ec;
  // Comes before exists and the load, so a path refused here reaches neither of them.
  if (std::string escape; !fixedContentFile(content, kLinksFile, escape)) {
    log.error("LINKS", escape + "; the game's link buttons open nothing");
    links.setRoles({}, escape);
    return;
  }
  if (!std::filesystem::exists(file, ec)) {
    std::string why = std::string(kLinksFile) + " does not exist in the content folder";
    log.info("LINKS", why + "; the game's link buttons open nothing");
    links.setRoles({}, why);
    return;
  }
  std::string error;
  auto config = loadLinkConfig(file, error);
  if (!config) {
    log.error("LINKS", error + "; the game's link buttons open nothing");
    links.setRoles({}, error);
    return;
  }
  // Only the roles go to links; marketPages was checked by the load but is dropped here with
  // config.
  links.setRoles(std::move(config->roles));
}

}  // namespace terminus
