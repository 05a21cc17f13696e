#include <windows.h>

#include <optional>

#include "platform/same_file.h"
#include "platform/windows_support.h"

namespace platform {
namespace {

// A file's identity: its volume and its index there.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` leads to, opened by its UTF-16 name without
// any access and sharing everything, so that a file another program holds
// open is told too; a folder opens with backup semantics.
std::optional<FileIdentity> IdentityOf(std::string_view path) {
  const HANDLE handle = CreateFileW(windows::Wide(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION about{};
  // A device (NUL, CON) has no identity of its own.
  const bool known =
      GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &about) != FALSE;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{about.dwVolumeSerialNumber, about.nFileIndexHigh, about.nFileIndexLow};
}

}  // namespace

bool SameFile(std::string_view first, std::string_view second) {
  const std::optional<FileIdentity> one = IdentityOf(first);
  return one && one == IdentityOf(second);
}

}  // namespace platform
