#include "platform/file_version.h"

#include "platform/ascii.h"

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
  const FileVersionInfo info(path);
  for (const std::string& key : keys) {
    const std::optional<std::string> value = info.Text(std::string(kFileVersionTable) + key);
    if (value && TrimBlanks(AsciiLowerCase(key)) == "fileversion") result = *value;
  }
  return result;
}

}  // namespace platform
