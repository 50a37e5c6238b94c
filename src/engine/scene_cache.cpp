#include "engine/scene_cache.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/data_dir.h"
#include "engine/engine.h"
#include "engine/scene_image.h"
#include "engine/scene_paths.h"
#include "platform/registry.h"

namespace terminus {

namespace fs = std::filesystem;

namespace {

// The image file: kMagic, the format version, the checksum of everything after it, then
// the program key, the content folder, the scene, the sources and the image.
constexpr char kMagic[8] = {'T', 'R', 'M', 'S', 'C', 'E', 'N', 'E'};
// Change with any change to what an image holds or how it is read (scene_image.h).
constexpr uint32_t kFormatVersion = 2;
constexpr std::size_t kHeadBytes = sizeof kMagic + 4 + 8;
// Images of the largest scenes the loader accepts are a few tens of MiB.
constexpr std::uintmax_t kMostImageBytes = 256u << 20;

uint64_t mix(uint64_t a, uint64_t b) {
  __uint128_t r = __uint128_t(a) * b;
  return uint64_t(r) ^ uint64_t(r >> 64);
}

uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The executable's GNU build id: it changes with any change to the program.
std::string buildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        auto& text = *static_cast<std::string*>(out);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          auto* at = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = at + ph.p_memsz;
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const char* name = at + sizeof(ElfW(Nhdr));
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0 &&
                desc + note->n_descsz <= end) {
              static const char* hex = "0123456789abcdef";
              for (unsigned k = 0; k < note->n_descsz; ++k) {
                auto b = static_cast<unsigned char>(desc[k]);
                text += hex[b >> 4];
                text += hex[b & 15];
              }
              return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;  // the first entry is the executable: stop there either way
      },
      &id);
  if (!id.empty()) return "build " + id;
  // Without a build id: the executable's size and time, which a rebuild changes.
  struct stat st {};
  if (::stat("/proc/self/exe", &st) == 0)
    return "exe " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  return "unknown";
}

std::string hex64(uint64_t v) {
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(v));
  return out;
}

std::optional<std::string> readImageFile(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec || size > kMostImageBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), std::streamsize(size));
  if (in.bad()) return std::nullopt;
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

fs::path folderKey(const fs::path& root) {
  std::error_code ec;
  fs::path key = fs::weakly_canonical(root, ec);
  return ec ? fs::absolute(root, ec).lexically_normal() : key;
}

}  // namespace

uint64_t contentHash(std::string_view bytes, uint64_t seed) {
  constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  uint64_t a = seed ^ mix(seed ^ k0, n ^ k1), b = a ^ k2;
  // Two lanes of 16 bytes; each step folds its words through a 128-bit multiply.
  while (n >= 32) {
    a = mix(load64(p) ^ k1, load64(p + 8) ^ a);
    b = mix(load64(p + 16) ^ k2, load64(p + 24) ^ b);
    p += 32;
    n -= 32;
  }
  char tail[32] = {};
  std::memcpy(tail, p, n);
  a = mix(load64(tail) ^ k1, load64(tail + 8) ^ a);
  b = mix(load64(tail + 16) ^ k2, load64(tail + 24) ^ b);
  return mix(a ^ k0, b ^ (bytes.size() * k1 + n));
}

const char* outcomeName(SceneCache::Outcome o) {
  switch (o) {
    case SceneCache::Outcome::None:
      return "none";
    case SceneCache::Outcome::Loaded:
      return "loaded";
    case SceneCache::Outcome::Missing:
      return "missing";
    case SceneCache::Outcome::Foreign:
      return "foreign";
    case SceneCache::Outcome::Damaged:
      return "damaged";
    case SceneCache::Outcome::SourceChanged:
      return "source changed";
    case SceneCache::Outcome::Refused:
      return "refused";
  }
  return "?";
}

SceneCache::SceneCache(fs::path folder, std::string programId)
    : folder_(std::move(folder)), programId_(programId.empty() ? buildId() : std::move(programId)) {}

fs::path SceneCache::imagePath(const fs::path& root, const std::string& relative) const {
  std::string key = folderKey(root).string() + '\n' + relative;
  return folder_ / "scenes" / (hex64(contentHash(key)) + ".image");
}

// The program and the shape of what it reads: every kind's fields, their types and the
// names of choices. Another program, or the same one with other kinds, reads images anew.
std::string SceneCache::programKey(const Registry& registry) const {
  std::string shape;
  for (const auto& k : registry.kinds()) {
    shape += k->name;
    shape += '{';
    for (const auto& f : k->fields) {
      shape += f.name + ':' + std::to_string(int(f.type.kind)) + '/' + std::to_string(int(f.element.kind)) + '/' +
               f.type.target.name() + '/' + f.element.target.name();
      for (const auto& c : f.choices) shape += '|' + c;
      shape += ';';
    }
    shape += '}';
  }
  return programId_ + " kinds " + hex64(contentHash(shape));
}

std::unique_ptr<Scene> SceneCache::load(Engine& engine, const fs::path& root, const std::string& relative,
                                        int buildIndex) {
  auto bytes = readImageFile(imagePath(root, relative));
  if (!bytes) {
    outcome_ = Outcome::Missing;
    return nullptr;
  }
  outcome_ = Outcome::Damaged;
  if (bytes->size() < kHeadBytes) return nullptr;
  uint32_t version = 0;
  uint64_t checksum = 0;
  std::memcpy(&version, bytes->data() + sizeof kMagic, 4);
  std::memcpy(&checksum, bytes->data() + sizeof kMagic + 4, 8);
  if (std::memcmp(bytes->data(), kMagic, sizeof kMagic) != 0 || version != kFormatVersion) {
    outcome_ = Outcome::Foreign;
    return nullptr;
  }
  std::string_view body = std::string_view(*bytes).substr(kHeadBytes);
  if (contentHash(body) != checksum) return nullptr;

  scene::ImageReader in(body);
  std::string_view program = in.text(), folder = in.text(), scene = in.text();
  if (!in.ok()) return nullptr;
  if (program != programKey(engine.registry()) || folder != folderKey(root).string() || scene != relative) {
    outcome_ = Outcome::Foreign;
    return nullptr;
  }
  // Every file the scene was read from, read again: still inside the content folder, and
  // byte for byte what it was.
  uint32_t sources = in.u32();
  bool sceneFileListed = false;
  for (uint32_t i = 0; i < sources && in.ok(); ++i) {
    std::string rel(in.text());
    sceneFileListed = sceneFileListed || rel == relative;
    uint64_t size = in.u64(), hash = in.u64();
    if (!in.ok()) return nullptr;
    outcome_ = Outcome::SourceChanged;
    std::string why;
    auto file = resolveContentPath(root, rel, why);
    if (!file || contentRelative(root, *file) != rel) return nullptr;
    auto text = readContentFile(*file, why);
    if (!text || text->size() != size || contentHash(*text) != hash) return nullptr;
    outcome_ = Outcome::Damaged;
  }
  std::string_view image = in.text();
  if (!in.ok() || !sceneFileListed) return nullptr;
  std::string why;
  auto built = scene::instantiateImage(engine, root, image, buildIndex, why);
  if (!built) {
    outcome_ = Outcome::Refused;
    return nullptr;
  }
  outcome_ = Outcome::Loaded;
  ++loads_;
  return built;
}

void SceneCache::store(const Registry& registry, const fs::path& root, const std::string& relative,
                       const std::map<std::string, SourceStamp>& sources, const std::string& image) {
  scene::ImageWriter body;
  body.text(programKey(registry));
  body.text(folderKey(root).string());
  body.text(relative);
  body.u32(uint32_t(sources.size()));
  for (const auto& [rel, stamp] : sources) {
    body.text(rel);
    body.u64(stamp.size);
    body.u64(stamp.hash);
  }
  body.text(image);
  scene::ImageWriter head;
  head.append({kMagic, sizeof kMagic});
  head.u32(kFormatVersion);
  head.u64(contentHash(body.bytes()));

  // A temporary file renamed over the old image: a reader sees the old image or the new
  // one, never half of one, however many games write at once.
  fs::path target = imagePath(root, relative);
  std::error_code ec;
  if (!makePrivateFolders(target.parent_path(), ec)) return;
  std::string temp = target.string() + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return;
  bool ok = true;
  for (const std::string* part : {&head.bytes(), &body.bytes()}) {
    const char* at = part->data();
    std::size_t left = part->size();
    while (ok && left > 0) {
      ssize_t n = ::write(fd, at, left);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) {
        at += n;
        left -= std::size_t(n);
      }
    }
  }
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
    ++writes_;
    return;
  }
  ::unlink(temp.c_str());
}

fs::path sceneCacheFolder() {
  if (const char* set = std::getenv("TERMINUS_CACHE"); set && *set) {
    if (std::string_view(set) == "off") return {};
    return set;
  }
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "terminus";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "terminus";
  return {};
}

}  // namespace terminus
