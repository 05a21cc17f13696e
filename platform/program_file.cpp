#include "platform/program_file.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/path.h"

namespace platform {

std::string ApplicationTitle(std::string_view program_file) {
  std::string title = ExtractFileName(program_file);
  // Without a dot, find gives npos, the largest size, so min keeps the full name.
  title.resize(std::min(title.size(), title.find('.')));
  if (title.empty()) return title;
  return title.front() + AsciiLowerCase(std::string_view(title).substr(1));
}

}  // namespace platform
