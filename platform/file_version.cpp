#include "platform/file_version.h"

#include <cstdint>
#include <vector>

#include "platform/ascii.h"
#include "platform/version_info.h"

namespace platform {
namespace {

// Blanks: the space and the control characters below it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string LookUpFileVersion(std::string_view path, std::span<const std::string> keys) {
  std::string result;
  const std::uint32_t size = GetFileVersionInfoSizeA(path);
  if (size == 0) return result;
  std::vector<char> buffer(size, '\0');
  // The copy's success is not tested: a failed copy leaves the buffer
  // zeroed, and every query on it fails.
  GetFileVersionInfoA(path, size, buffer.data());
  for (const std::string& key : keys) {
    const void* value = nullptr;
    if (VerQueryValueA(buffer.data(), std::string(kFileVersionTable) + key, &value, nullptr) &&
        TrimBlanks(AsciiLowerCase(key)) == "fileversion")
      result = static_cast<const char*>(value);
  }
  return result;
}

}  // namespace platform
