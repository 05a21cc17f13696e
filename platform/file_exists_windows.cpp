#include <windows.h>

#include "platform/file_exists.h"
#include "platform/windows_support.h"

namespace platform {

bool FileExists(std::string_view path) {
  // Asked by the UTF-16 name: a UTF-8 name taken in the ANSI code page
  // would name another file, or none.
  const DWORD attributes = GetFileAttributesW(windows::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
