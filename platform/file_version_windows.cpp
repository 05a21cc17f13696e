#include <windows.h>

#include <string>

#include "platform/file_version.h"
#include "platform/windows1252.h"
#include "platform/windows_support.h"

namespace platform {

FileVersionInfo::FileVersionInfo(std::string_view path) {
  const std::wstring name = windows::Wide(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
  if (size == 0) return;
  data_.assign(size, '\0');
  if (!GetFileVersionInfoW(name.c_str(), 0, size, data_.data())) data_.clear();
}

std::optional<std::string> FileVersionInfo::Text(std::string_view sub_block) const {
  if (data_.empty()) return std::nullopt;
  const std::u16string query = Windows1252ToUtf16(sub_block);
  const std::wstring wide_query(query.begin(), query.end());
  void* value = nullptr;
  UINT length = 0;
  // VerQueryValueW takes the buffer as non-const, but only reads it.
  if (!VerQueryValueW(const_cast<char*>(data_.data()), wide_query.c_str(), &value, &length))
    return std::nullopt;
  // The length counts characters, the NUL that ends the text among them;
  // an entry without text has 0, and then `value` points at no text.
  const std::u16string_view stored(static_cast<const char16_t*>(value), value ? length : 0);
  return Utf16ToWindows1252(stored.substr(0, stored.find(u'\0')));
}

}  // namespace platform
