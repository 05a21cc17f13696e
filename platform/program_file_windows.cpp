#include <windows.h>

#include <string>
#include <system_error>

#include "platform/program_file.h"
#include "platform/windows_support.h"

namespace platform {

std::string ProgramFilePath() {
  // The buffer grows until the whole path fits: a path may be longer than
  // MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      throw std::system_error(windows::LastErrorNumber(), std::generic_category(),
                              "GetModuleFileNameW");
    }
    if (length < path.size()) {
      path.resize(length);
      return windows::Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
