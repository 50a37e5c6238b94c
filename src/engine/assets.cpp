/*
 * Turns an asset manifest into the clips and materials the library hands out by name. loadManifest
 * works in two passes: it first reads the whole document into local rows while Problems gathers
 * what is wrong, and it touches the maps only when nothing was. Surfaces are read before
 * materials, because a material takes a copy of the surface it names. The maps own the assets, and
 * adding a taken name writes into the object already there, so pointers from clip() and material()
 * survive a later manifest.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene_json.h"
#include "engine/scene_paths.h"

namespace terminus {

namespace {
constexpr const char* kManifestFile = "assets.json";
}  // namespace

// The map's std::less<> lets find() compare a string_view directly, without building a
// std::string. An unknown name gives null; the library keeps ownership of what is returned.
SoundClip* AssetLibrary::clip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.get();
}

Material* AssetLibrary::material(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.get();
}

// Replacing a clip keeps its address but resets only its name, length and file. Music and caption
// keep their earlier values until the caller sets them, as loadManifest does.
SoundClip& AssetLibrary::addClip(std::string name, double lengthSeconds, std::string file) {
  auto& slot = clips_[name];
  if (!slot) slot = std::make_unique<SoundClip>();
  // The name is moved from only now, after clips_[name] has used it as the key.
  slot->name = std::move(name);
  slot->length = lengthSeconds;
  slot->file = std::move(file);
  return *slot;
}

// As with addClip, a replaced material stays at its address. Only the name and colour are written
// here; its other fields keep what an earlier add or manifest gave them.
Material& AssetLibrary::addMaterial(std::string name, Color color) {
  auto& slot = materials_[name];
  if (!slot) slot = std::make_unique<Material>();
  slot->name = std::move(name);
  slot->color = color;
  return *slot;
}

namespace {

using nlohmann::json;

// Starting rfind at position 0 allows a match only at the very front: "//note" is a comment key,
// "a//b" is not.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// What is wrong with one manifest, every problem with its JSON pointer.
struct Problems {
  // One finished text per problem. Readers log here and carry on, so one load reports them all; an
  // empty list is what lets loadManifest fill the library.
  std::vector<std::string> lines;
  void add(const std::string& pointer, const std::string& what) { lines.push_back(printedPointer(pointer) + ": " + what); }
};

// Every key of `j` but `allowed` (and comments) is a problem.
void checkKeys(const json& j, const std::string& at, std::initializer_list<std::string_view> allowed, const char* what,
               Problems& p) {
  // `j` must be an object, since it.key() throws on other JSON values. The callers check
  // is_object() first.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!isComment(it.key()) && std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      p.add(pointerKey(at, it.key()), "unknown key '" + it.key() + "' in " + what);
}

// A name that is a text, not empty, and not taken by an earlier entry of the same list.
std::optional<std::string> readName(const json& entry, const std::string& at, std::set<std::string>& taken,
                                    const char* what, Problems& p) {
  auto n = entry.find("name");
  if (n == entry.end() || !n->is_string() || n->get_ref<const std::string&>().empty()) {
    p.add(at + "/name", std::string("expected the ") + what + "'s name (a text that is not empty)" +
                            (n == entry.end() ? std::string() : ", got " + describeJson(*n)));
    return std::nullopt;
  }
  const auto& name = n->get_ref<const std::string&>();
  // The name is taken even if the rest of its entry turns out to be bad, so a later entry with the
  // same name is still reported as a duplicate.
  if (!taken.insert(name).second) {
    p.add(at + "/name", std::string("the ") + what + " name '" + name + "' is declared twice");
    return std::nullopt;
  }
  return name;
}

// "audio/horn.ogg": a path inside the content folder on its face (links are followed when
// the file is opened or checked).
bool insidePath(const std::string& file) {
  // Whole path components are compared, so "audio/a..b.ogg" passes, while "audio/../horn.ogg" is
  // refused although it would end up inside. An empty text passes too and gives the same empty
  // file as leaving the key out.
  std::filesystem::path p{file};
  return !p.is_absolute() && std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
}

// [r, g, b] or [r, g, b, a], each 0 to 1; alpha 1 when left out.
std::optional<Color> readColor(const json& c, const std::string& at, Problems& p) {
  if (!c.is_array() || c.size() < 3 || c.size() > 4) {
    p.add(at, "expected [r, g, b] or [r, g, b, a], got " + describeJson(c));
    return std::nullopt;
  }
  // Alpha starts at 1, so [0.2, 0.4, 0.6] ends as {0.2, 0.4, 0.6, 1}.
  float v[4] = {1, 1, 1, 1};
  bool ok = true;
  for (std::size_t k = 0; k < c.size(); ++k) {
    // is_number() has to come first, because get<double>() throws on a text or an object. A bad
    // component does not end the loop, so [2, 0, "x"] gives two problems, for the first and the
    // third.
    if (!c[k].is_number() || !(c[k].get<double>() >= 0 && c[k].get<double>() <= 1)) {
      p.add(pointerIndex(at, k), "expected a number from 0 to 1, got " + describeJson(c[k]));
      ok = false;
      continue;
    }
    v[k] = c[k].get<float>();
  }
  if (!ok) return std::nullopt;
  return Color{v[0], v[1], v[2], v[3]};
}

// One list of the manifest ("clips", "materials"): each entry an object, read by `read`.
template <class Read>
void readList(const json& doc, const char* key, Problems& p, Read read) {
  // A list that is left out counts as empty, with no problem logged. Entries that are not objects
  // are dropped here, so `read` may look up keys freely.
  auto list = doc.find(key);
  if (list == doc.end()) return;
  std::string at = pointerKey("", key);
  if (!list->is_array()) {
    p.add(at, "expected an array, got " + describeJson(*list));
    return;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& entry = (*list)[i];
    std::string here = pointerIndex(at, i);
    if (!entry.is_object()) {
      p.add(here, "expected an object, got " + describeJson(entry));
      continue;
    }
    read(entry, here);
  }
}

}  // namespace

std::optional<std::string> AssetLibrary::loadContentManifest(const std::filesystem::path& contentRoot, bool optional) {
  std::string error;
  // The folder check comes before the look for a missing file, so `optional` does not excuse an
  // error from it.
  if (!fixedContentFile(contentRoot, kManifestFile, error)) return error;
  // Named as the folder was given, as every content error is.
  const std::filesystem::path file = contentRoot / kManifestFile;
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing. When the manifest is not
  // optional, loadManifest is left to report that it is missing.
  if (optional && !std::filesystem::exists(file, ec)) return std::nullopt;
  return loadManifest(file);
}

std::optional<std::string> AssetLibrary::loadManifest(const std::filesystem::path& file) {
  json doc;
  std::string error;
  if (!readContentJson(file, doc, error)) return error;
  // Clips wait in these rows, and materials in a vector of their own, until the whole document has
  // been checked.
  struct ClipRow { std::string name, file; double length; bool music; std::string caption; };
  std::vector<ClipRow> clips;
  std::vector<Material> materials;
  std::map<std::string, Surface, std::less<>> surfaces;
  Problems p;
  if (!doc.is_object()) {
    p.add("", "expected an object with \"clips\" and \"materials\"");
  } else {
    checkKeys(doc, "", {"clips", "materials", "surfaces"}, "the asset manifest", p);
    // Each list has its own set, so a clip and a material may share a name, but two clips may not.
    std::set<std::string> clipNames, materialNames, surfaceNames;
    // Surfaces first: materials name them, wherever they stand in the file.
    readList(doc, "surfaces", p, [&](const json& s, const std::string& at) {
      checkKeys(s, at, {"name", "grip", "resistance", "spray"}, "a surface", p);
      Surface row;
      auto name = readName(s, at, surfaceNames, "surface", p);
      bool ok = name.has_value();
      // A key that is left out returns early and keeps Surface's default in `out`; `ok` is cleared
      // only for a value that is present and refused.
      auto number = [&](const char* key, float lo, float hi, float& out, const char* what) {
        auto it = s.find(key);
        if (it == s.end()) return;
        if (it->is_number() && it->get<double>() >= lo && it->get<double>() <= hi) {
          out = it->get<float>();
        } else {
          p.add(pointerKey(at, key), std::string("expected ") + what + ", got " + describeJson(*it));
          ok = false;
        }
      };
      number("grip", 0.05f, 2.0f, row.grip, "a grip from 0.05 to 2 (1: a dry road)");
      number("resistance", 0.0f, 1.0f, row.resistance, "a rolling resistance from 0 to 1 (a fraction of the load)");
      if (auto it = s.find("spray"); it != s.end()) {
        static const std::pair<const char*, Spray> kSprays[] = {{"dust", Spray::Dust}, {"mud", Spray::Mud}, {"splash", Spray::Splash}};
        bool known = false;
        for (auto [word, spray] : kSprays)
          if (it->is_string() && *it == word) row.spray = spray, known = true;
        if (!known) {
          p.add(pointerKey(at, "spray"), "expected \"dust\", \"mud\" or \"splash\", got " + describeJson(*it));
          ok = false;
        }
      }
      // A surface with a problem is not stored, so a material that names it is reported as well:
      // one bad grip can give two problems, and mending the surface clears both.
      if (ok) {
        row.name = *name;
        surfaces[row.name] = row;
      }
    });
    readList(doc, "clips", p, [&](const json& c, const std::string& at) {
      checkKeys(c, at, {"name", "length", "file", "music", "caption"}, "a clip", p);
      auto name = readName(c, at, clipNames, "clip", p);
      auto length = c.find("length");
      // The order matters: get<double>() throws on a value that is not a number, so the type is
      // checked first. A missing length is a problem too, unlike a missing file, music or caption.
      bool lengthOk = length != c.end() && length->is_number() && std::isfinite(length->get<double>()) &&
                      length->get<double>() >= 0;
      if (!lengthOk) p.add(at + "/length", "expected a length in seconds, 0 or more");
      std::string f;
      if (auto it = c.find("file"); it != c.end()) {
        if (!it->is_string() || !insidePath(it->get<std::string>()))
          p.add(at + "/file", "expected a path inside the content folder, got " + describeJson(*it));
        else
          f = it->get<std::string>();
      }
      bool music = false;
      if (auto it = c.find("music"); it != c.end()) {
        if (it->is_boolean())
          music = it->get<bool>();
        else
          p.add(at + "/music", "expected true or false, got " + describeJson(*it));
      }
      std::string caption;
      if (auto it = c.find("caption"); it != c.end()) {
        if (it->is_string() && !it->get<std::string>().empty())
          caption = it->get<std::string>();
        else
          p.add(at + "/caption", "expected the text shown while the clip plays, got " + describeJson(*it));
      }
      // Only the name and the length decide whether a row is kept. A clip with a bad file, music
      // or caption still gets one, but its logged problem stops the load before any row is used.
      if (name && lengthOk) clips.push_back({*name, f, length->get<double>(), music, caption});
    });
    readList(doc, "materials", p, [&](const json& m, const std::string& at) {
      checkKeys(m, at, {"name", "color", "horizon", "zenith", "fogDistance", "surface", "passable", "sunElevation",
                        "sunAzimuth", "sunColor", "lightsOn", "glow", "glowColor", "highContrast"},
                "a material", p);
      Material row;
      auto name = readName(m, at, materialNames, "material", p);
      bool ok = name.has_value();
      // A colour, or for a sky its gradient's ends: each left out keeps its default.
      auto color = [&](const char* key, auto&& store) {
        if (auto it = m.find(key); it != m.end()) {
          if (auto c = readColor(*it, pointerKey(at, key), p))
            store(*c);
          else
            ok = false;
        }
      };
      color("color", [&](Color c) { row.color = c; });
      color("horizon", [&](Color c) { row.horizon = c; });
      color("zenith", [&](Color c) { row.zenith = c; });
      color("sunColor", [&](Color c) { row.sunColor = c; });
      color("glowColor", [&](Color c) { row.glowColor = c; });
      color("highContrast", [&](Color c) { row.highContrast = c; });
      // `out` stays unset when the key is left out, which keeps "not given" apart from an angle of
      // 0. The message cuts the bounds to whole numbers, so pass whole ones: a sunElevation of 1.5
      // is refused with "from 2 to 90".
      auto degrees = [&](const char* key, double lo, double hi, std::optional<float>& out) {
        if (auto f = m.find(key); f != m.end()) {
          if (f->is_number() && f->get<double>() >= lo && f->get<double>() <= hi) {
            out = f->get<float>();
          } else {
            p.add(pointerKey(at, key), "expected degrees from " + std::to_string(int(lo)) + " to " +
                                           std::to_string(int(hi)) + ", got " + describeJson(*f));
            ok = false;
          }
        }
      };
      degrees("sunElevation", 2, 90, row.sunElevation);
      degrees("sunAzimuth", -360, 360, row.sunAzimuth);
      if (auto f = m.find("lightsOn"); f != m.end()) {
        if (f->is_boolean()) {
          row.lightsOn = f->get<bool>();
        } else {
          p.add(at + "/lightsOn", "expected true or false, got " + describeJson(*f));
          ok = false;
        }
      }
      if (auto f = m.find("glow"); f != m.end()) {
        if (f->is_string() && *f == "always") {
          row.glow = Glow::Always;
        } else if (f->is_string() && *f == "lightsOn") {
          row.glow = Glow::LightsOn;
        } else {
          p.add(at + "/glow", "expected \"always\" or \"lightsOn\", got " + describeJson(*f));
          ok = false;
        }
      }
      if (auto f = m.find("fogDistance"); f != m.end()) {
        // The upper bound is there for the conversion to float: 1e39 is a finite double but lies
        // beyond float's range, where the cast would be undefined.
        if (f->is_number() && std::isfinite(f->get<double>()) && f->get<double>() >= 0 &&
            f->get<double>() <= std::numeric_limits<float>::max()) {
          row.fogDistance = f->get<float>();
        } else {
          p.add(at + "/fogDistance", "expected metres, 0 or more, got " + describeJson(*f));
          ok = false;
        }
      }
      if (auto f = m.find("passable"); f != m.end()) {
        if (f->is_boolean()) {
          row.passable = f->get<bool>();
        } else {
          p.add(at + "/passable", "expected true or false, got " + describeJson(*f));
          ok = false;
        }
      }
      if (auto f = m.find("surface"); f != m.end()) {
        // A value that is not a text goes straight to end(), because get_ref would throw on it.
        // Only surfaces of this same manifest can be named; those of an earlier one are not kept.
        auto known = f->is_string() ? surfaces.find(f->get_ref<const std::string&>()) : surfaces.end();
        if (known != surfaces.end()) {
          // This has to be a copy, since `surfaces` is gone when the load returns.
          row.surface = known->second;
        } else {
          p.add(at + "/surface", "expected the name of a surface in \"surfaces\", got " + describeJson(*f));
          ok = false;
        }
      }
      if (ok) {
        row.name = *name;
        materials.push_back(std::move(row));
      }
    });
  }
  // The last point at which the load can fail: nothing has been added to the library so far, and
  // nothing below returns an error.
  if (!p.lines.empty()) {
    std::string error;
    for (const auto& line : p.lines) error += (error.empty() ? "" : "\n") + file.string() + ": " + line;
    return error;
  }
  for (auto& c : clips) {
    SoundClip& clip = addClip(c.name, c.length, c.file);
    // Set even when the manifest left them out, so a replaced clip does not keep its old music
    // flag or caption.
    clip.music = c.music;
    clip.caption = c.caption;
  }
  for (auto& m : materials) {
    // addMaterial sets the name and colour only, so each other field read above is copied by hand.
    // A new manifest key needs a line here too, or its value is read and then lost. Defaults are
    // copied as well, which clears what a replaced material had before.
    Material& slot = addMaterial(m.name, m.color);
    slot.horizon = m.horizon;
    slot.zenith = m.zenith;
    slot.fogDistance = m.fogDistance;
    slot.surface = m.surface;
    slot.passable = m.passable;
    slot.sunElevation = m.sunElevation;
    slot.sunAzimuth = m.sunAzimuth;
    slot.sunColor = m.sunColor;
    slot.lightsOn = m.lightsOn;
    slot.glow = m.glow;
    slot.glowColor = m.glowColor;
    slot.highContrast = m.highContrast;
  }
  // Assets this manifest does not name stay in the library, so several manifests can be loaded one
  // over another.
  return std::nullopt;
}

}  // namespace terminus
