#pragma once
// What the fuzz targets share: a reader over the fuzzer's bytes, a check
// that stops the run with a message (libFuzzer keeps the input that
// tripped it), and a scratch folder for the parsers that read files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavro::fuzz {

// The input as a few leading choices, then the bytes under test.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  std::vector<uint8_t> Take(size_t n) {
    const size_t count = std::min(n, size_ - at_);
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + count);
    at_ += count;
    return bytes;
  }
  std::vector<uint8_t> Rest() { return Take(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A property that must hold whatever the bytes: abort, so that the fuzzer
// reports the input as a crash.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// A folder of this process's own, in memory where the system has such a
// place (the file-reading targets write every input to a file), removed
// when the process ends normally; a crash leaves it, so scripts/fuzz names
// a parent it removes (TAVRO_FUZZ_SCRATCH).
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path shm("/dev/shm");
    std::error_code error;
    const char* named = std::getenv("TAVRO_FUZZ_SCRATCH");
    const std::filesystem::path base = named != nullptr && *named != '\0' ? std::filesystem::path(named)
                                       : ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path(error);
    std::filesystem::path made = base / ("tavro-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return made;
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavro::fuzz
