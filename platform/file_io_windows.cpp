// Files through C runtime descriptors that wrap the handles of CreateFileW:
// opened by their UTF-16 names, in binary mode, and read and written with
// ReadFile and WriteFile, so nothing translates line ends or stops at a
// Ctrl-Z.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/fail_points.h"
#include "platform/file_io.h"
#include "platform/windows_support.h"

namespace platform {
namespace {

// One ReadFile or WriteFile moves at most this much; callers go on.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

DWORD TransferSize(std::size_t size) { return static_cast<DWORD>(std::min(size, kMaxTransfer)); }

// True for a name that the system takes as a device, "\\.\NAME": NUL, CON,
// COM1 and the like, in any folder and, where the system says so, with an
// extension. Such a name is a device whether or not the device can be
// opened (CON without a console, COM9 without a port).
bool NamesDevice(const std::wstring& name) {
  constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
  std::wstring full(MAX_PATH, L'\0');
  const DWORD length =
      GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  // A device's full path is short.
  if (length == 0 || length >= full.size()) return false;
  full.resize(length);
  return full.starts_with(kDevicePrefix) &&
         full.find_first_of(L"\\/", kDevicePrefix.size()) == std::wstring::npos;
}

}  // namespace

OpenedFile OpenRegularFileForReading(const std::string& path) {
  OpenedFile opened;
  const std::wstring name = windows::Wide(path);
  // Shared for every access: an export another program has open can still
  // be read.
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = windows::LastErrorNumber();
    // A folder cannot be opened as a file, nor can every device.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    opened.not_regular = (attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) ||
                         NamesDevice(name);
    return opened;
  }
  BY_HANDLE_FILE_INFORMATION about{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // A device (NUL, CON, COM1) or a pipe.
    opened.not_regular = true;
  } else if (!GetFileInformationByHandle(handle, &about)) {
    opened.error = windows::LastErrorNumber();
  } else if ((about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    opened.not_regular = true;
  } else {
    opened.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (opened.fd >= 0) {
      opened.size = (std::uint64_t{about.nFileSizeHigh} << 32) | about.nFileSizeLow;
      return opened;
    }
    opened.error = EMFILE;
  }
  CloseHandle(handle);
  return opened;
}

std::int64_t ReadFromFile(int fd, void* into, std::size_t size) {
  DWORD count = 0;
  if (!ReadFile(HandleOf(fd), into, TransferSize(size), &count, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    errno = windows::ErrorNumberOf(error);
    return -1;
  }
  return count;
}

std::int64_t WriteToFile(int fd, const void* data, std::size_t size) {
  TABWERK_FAIL_POINT(kFileWrite, "write",
                     return fail_points::FailedCall(fail_points::Site::kFileWrite));
  DWORD count = 0;
  if (!WriteFile(HandleOf(fd), data, TransferSize(size), &count, nullptr)) {
    windows::LastErrorNumber();
    return -1;
  }
  return count;
}

std::int64_t WriteToFileAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  TABWERK_FAIL_POINT(kFileWrite, "write at",
                     return fail_points::FailedCall(fail_points::Site::kFileWrite));
  // A write at an offset moves a synchronous handle's position: it is put
  // back afterwards.
  const std::int64_t position = FileOffset(fd);
  if (position < 0) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const HANDLE handle = HandleOf(fd);
  const bool written = WriteFile(handle, data, TransferSize(size), &count, &at);
  const int error = written ? 0 : windows::LastErrorNumber();
  LARGE_INTEGER back{};
  back.QuadPart = position;
  if (!SetFilePointerEx(handle, back, nullptr, FILE_BEGIN)) {
    windows::LastErrorNumber();
    return -1;
  }
  if (!written) {
    errno = error;
    return -1;
  }
  return count;
}

std::int64_t FileOffset(int fd) {
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(HandleOf(fd), LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    windows::LastErrorNumber();
    return -1;
  }
  return position.QuadPart;
}

int CloseFile(int fd) { return _close(fd) == 0 ? 0 : errno; }

}  // namespace platform
