#include <cstdint>

#include "platform/file_version.h"
#include "platform/version_info.h"

namespace platform {

FileVersionInfo::FileVersionInfo(std::string_view path) {
  const std::uint32_t size = GetFileVersionInfoSizeA(path);
  if (size == 0) return;
  data_.assign(size, '\0');
  // The copy's success is not tested: a failed copy leaves the buffer
  // zeroed, and every query on it fails.
  GetFileVersionInfoA(path, size, data_.data());
}

std::optional<std::string> FileVersionInfo::Text(std::string_view sub_block) const {
  const void* value = nullptr;
  if (data_.empty() || !VerQueryValueA(data_.data(), sub_block, &value, nullptr))
    return std::nullopt;
  return static_cast<const char*>(value);
}

}  // namespace platform
