#include "platform/same_file.h"

#include <filesystem>
#include <system_error>

namespace platform {

bool SameFile(std::string_view first, std::string_view second) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(first, second, error);
  return !error && same;
}

}  // namespace platform
