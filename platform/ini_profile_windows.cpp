// The profile functions on Windows: the system's own in their W forms, so
// that a settings file in a folder whose name the ANSI code page cannot
// hold is found. The file's text stays in the ANSI code page, as the A
// forms have always written it: the W functions write a file that does not
// begin with UTF-16's byte order mark (a new one too) in that code page,
// each character as the best the code page has. Text that the code page
// cannot hold is therefore refused here, before the file is touched, and
// never stored as "?" or a look-alike.

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/ini_profile.h"
#include "platform/ini_profile_arguments.h"
#include "platform/windows_support.h"

namespace platform {
namespace {

// True when the ANSI code page holds every character of `text` as it is.
bool FitsAnsiCodePage(const std::wstring& text) {
  // A system set to UTF-8 as its code page holds everything; asking it for
  // a default character would fail.
  if (text.empty() || GetACP() == CP_UTF8) return true;
  BOOL used_default = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                          nullptr, 0, nullptr, &used_default);
  return size > 0 && !used_default;
}

// The reason a write into the file at `path` is refused before the system
// tries, or 0: a folder in the file's place (which the system reports as
// access denied), or a read-only file, which Wine run by the superuser
// would write anyway.
int RefusedTarget(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  return 0;
}

// The length of the longest start of `utf8` that fits `room` bytes and ends
// at a whole character.
std::size_t WholeCharacters(const std::string& utf8, std::size_t room) {
  if (utf8.size() <= room) return utf8.size();
  std::size_t length = room;
  while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

std::size_t GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view default_value, std::span<char> buffer,
                                     std::string_view file_name) {
  if (buffer.empty()) return 0;
  // The system cuts at buffer.size() - 1 characters of the code page; their
  // UTF-8 may take more bytes, and is cut again at a whole character. The
  // system takes only spaces off the default's end (Wine's functions do so),
  // so its trailing blanks go here.
  std::wstring value(buffer.size(), L'\0');
  const DWORD length = GetPrivateProfileStringW(
      windows::Wide(TrimProfileBlanks(section)).c_str(),
      windows::Wide(TrimProfileBlanks(key)).c_str(),
      windows::Wide(TrimTrailingProfileBlanks(default_value)).c_str(), value.data(),
      static_cast<DWORD>(value.size()), windows::Wide(file_name).c_str());
  value.resize(std::min<std::size_t>(length, value.size() - 1));
  const std::string text = windows::Narrow(value);
  const std::size_t kept = WholeCharacters(text, buffer.size() - 1);
  std::copy_n(text.begin(), kept, buffer.begin());
  buffer[kept] = '\0';
  return kept;
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view file_name) {
  section = TrimProfileBlanks(section);
  key = TrimProfileBlanks(key);
  if (!ProfileLineReadsBack(section, key, value)) {
    errno = EINVAL;
    return false;
  }
  const std::wstring wide_section = windows::Wide(section);
  const std::wstring wide_key = windows::Wide(key);
  const std::wstring wide_value = windows::Wide(value);
  if (!FitsAnsiCodePage(wide_section) || !FitsAnsiCodePage(wide_key) ||
      !FitsAnsiCodePage(wide_value)) {
    errno = EILSEQ;
    return false;
  }
  const std::wstring file = windows::Wide(file_name);
  if (const int refused = RefusedTarget(file); refused != 0) {
    errno = refused;
    return false;
  }
  if (!WritePrivateProfileStringW(wide_section.c_str(), wide_key.c_str(), wide_value.c_str(),
                                  file.c_str())) {
    windows::LastErrorNumber();
    return false;
  }
  return true;
}

}  // namespace platform
