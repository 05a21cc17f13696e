#include "platform/ini_profile_arguments.h"

namespace platform {

std::string_view TrimProfileBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kProfileBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kProfileBlanks) - first + 1);
}

std::string_view TrimTrailingProfileBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kProfileBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool ProfileLineReadsBack(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaks_line = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (breaks_line(section) || breaks_line(key) || breaks_line(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos) return false;
  return key.empty() || (key.front() != ';' && key.front() != '[');
}

}  // namespace platform
