#pragma once
// Sound files for tests: a WAV the mixer can open, written on the spot.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace terminus::test {

/// A mono 16-bit 22,050 Hz WAV of a 440 Hz tone, `seconds` long.
inline void writeTone(const std::filesystem::path& file, double seconds) {
  const uint32_t rate = 22050, samples = uint32_t(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);       // format chunk size
  u16(1);        // PCM
  u16(1);        // mono
  u32(rate);
  u32(rate * 2);  // bytes per second
  u16(2);        // bytes per frame
  u16(16);       // bits per sample
  out.write("data", 4);
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(12000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
}

}  // namespace terminus::test
