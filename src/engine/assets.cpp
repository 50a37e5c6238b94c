#include "engine/assets.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace terminus {

SoundClip* AssetLibrary::clip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}

Material* AssetLibrary::material(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.get();
}

SoundClip& AssetLibrary::addClip(std::string name, double lengthSeconds, std::string file) {
  auto& slot = clips_[name];
  if (!slot) slot = std::make_unique<SoundClip>();
  slot->name = std::move(name);
  slot->length = lengthSeconds;
  slot->file = std::move(file);
  return *slot;
}

Material& AssetLibrary::addMaterial(std::string name, Color color) {
  auto& slot = materials_[name];
  if (!slot) slot = std::make_unique<Material>();
  slot->name = std::move(name);
  slot->color = color;
  return *slot;
}

std::optional<std::string> AssetLibrary::loadManifest(const std::filesystem::path& file) {
  using nlohmann::json;
  std::ifstream in(file);
  if (!in) return file.string() + ": cannot be read";
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return file.string() + ": not valid JSON";
  auto fail = [&](const std::string& pointer, const std::string& what) {
    return file.string() + ": " + pointer + ": " + what;
  };
  if (!doc.is_object()) return fail("", "expected an object with \"clips\" and \"materials\"");
  struct ClipRow { std::string name, file; double length; bool music; };
  std::vector<ClipRow> clips;
  std::vector<Material> materials;
  if (doc.contains("clips")) {
    if (!doc["clips"].is_array()) return fail("/clips", "expected an array");
    for (size_t i = 0; i < doc["clips"].size(); ++i) {
      const json& c = doc["clips"][i];
      std::string at = "/clips/" + std::to_string(i);
      if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) return fail(at + "/name", "expected a text");
      if (!c.contains("length") || !c["length"].is_number() || !std::isfinite(c["length"].get<double>()) ||
          c["length"].get<double>() < 0)
        return fail(at + "/length", "expected a length in seconds, 0 or more");
      std::string f = c.value("file", "");
      if (f.find("..") != std::string::npos || (!f.empty() && f[0] == '/'))
        return fail(at + "/file", "expected a path inside the content folder");
      bool music = false;
      if (c.contains("music")) {
        if (!c["music"].is_boolean()) return fail(at + "/music", "expected true or false");
        music = c["music"].get<bool>();
      }
      clips.push_back({c["name"], f, c["length"], music});
    }
  }
  if (doc.contains("materials")) {
    if (!doc["materials"].is_array()) return fail("/materials", "expected an array");
    for (size_t i = 0; i < doc["materials"].size(); ++i) {
      const json& m = doc["materials"][i];
      std::string at = "/materials/" + std::to_string(i);
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) return fail(at + "/name", "expected a text");
      Material row;
      row.name = m["name"];
      std::string bad;  // the pointer and complaint of the first bad colour
      auto readColor = [&](const char* key) -> std::optional<Color> {
        if (!m.contains(key)) return std::nullopt;
        const json& c = m[key];
        std::string where = at + "/" + key;
        if (!c.is_array() || c.size() < 3 || c.size() > 4) {
          bad = fail(where, "expected [r, g, b] or [r, g, b, a]");
          return std::nullopt;
        }
        float v[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < c.size(); ++k) {
          if (!c[k].is_number() || !std::isfinite(c[k].get<double>()) || c[k].get<double>() < 0 ||
              c[k].get<double>() > 1) {
            bad = fail(where + "/" + std::to_string(k), "expected a number from 0 to 1");
            return std::nullopt;
          }
          v[k] = c[k].get<float>();
        }
        return Color{v[0], v[1], v[2], v[3]};
      };
      if (auto c = readColor("color")) row.color = *c;
      row.horizon = readColor("horizon");
      row.zenith = readColor("zenith");
      if (!bad.empty()) return bad;
      if (m.contains("fogDistance")) {
        const json& f = m["fogDistance"];
        if (!f.is_number() || !std::isfinite(f.get<double>()) || f.get<double>() < 0)
          return fail(at + "/fogDistance", "expected metres, 0 or more");
        row.fogDistance = f.get<float>();
      }
      materials.push_back(std::move(row));
    }
  }
  for (auto& c : clips) addClip(c.name, c.length, c.file).music = c.music;
  for (auto& m : materials) {
    Material& slot = addMaterial(m.name, m.color);
    slot.horizon = m.horizon;
    slot.zenith = m.zenith;
    slot.fogDistance = m.fogDistance;
  }
  return std::nullopt;
}

}  // namespace terminus
