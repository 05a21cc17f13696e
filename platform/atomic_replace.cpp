#include "platform/atomic_replace.h"

#include <random>
#include <string_view>
#include <utility>

#include "platform/path.h"

namespace platform {
namespace {

// The folder of `path` with its trailing separator: "./" for a bare file
// name.
std::string DirectoryOf(const std::string& path) {
  const std::string directory = ExtractFilePath(path);
  return directory.empty() ? "./" : directory;
}

}  // namespace

AtomicReplacement::AtomicReplacement(std::string path)
    : path_(std::move(path)), directory_(DirectoryOf(path_)) {}

std::string AtomicReplacement::HiddenName() const {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = directory_ + "." + ExtractFileName(path_);
  name += '.';
  for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace platform
