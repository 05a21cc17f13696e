#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/atomic_replace.h"
#include "platform/fail_points.h"
#include "platform/file_io.h"
#include "platform/windows_support.h"

namespace platform {
namespace {

// A virus scanner or the indexer may hold a new file for a moment: the
// replacement is tried again that long before a target in use counts as
// held open by another program.
constexpr int kHeldOpenAttempts = 10;
constexpr DWORD kHeldOpenPauseMilliseconds = 50;

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True when `error` of replacing `target` means that another program has
// it open: a sharing violation, or a file (no folder) that may not be
// removed although its folder takes new files.
bool HeldOpen(DWORD error, const std::wstring& target) {
  if (windows::ErrorNumberOf(error) == kErrorHeldOpen) return true;
  return error == ERROR_ACCESS_DENIED && Exists(target) && !IsFolder(target);
}

// True while another program holds `target` open without sharing its
// removal, as a spreadsheet holds an open workbook: opening it for removal
// fails with a sharing violation.
bool RemovalRefused(const std::wstring& target) {
  const HANDLE handle =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Puts `replacement` in the place of `target`; returns the Windows error
// code or 0.
DWORD Replace(const std::wstring& target, const std::wstring& replacement) {
  if (Exists(target)) {
    // Asked before ReplaceFileW, which may leave a backup of the target
    // under a name of its own behind when it cannot move the target away
    // (Wine's does).
    if (RemovalRefused(target)) return ERROR_SHARING_VIOLATION;
    // Keeps the old file's attributes, and its identity for the programs
    // that follow it.
    if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
      return 0;
    }
    const DWORD error = GetLastError();
    // A target gone in the meantime, or removed by ReplaceFileW itself
    // when it could not rename the replacement (ERROR_UNABLE_TO_MOVE_
    // REPLACEMENT): the replacement is moved into its place as a new file.
    if (Exists(target)) return error;
  }
  if (MoveFileExW(replacement.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return GetLastError();
}

}  // namespace

std::optional<struct stat> RegularFileStatus(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(windows::Wide(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  struct stat status {};
  const bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.st_mode = static_cast<decltype(status.st_mode)>(S_IFREG | 0444 | (read_only ? 0 : 0222));
  return status;
}

AtomicReplacement::~AtomicReplacement() {
  if (temporary_.empty()) return;
  // A file open without sharing its deletion cannot go: closed first.
  fd_.reset(-1);
  DeleteFileW(windows::Wide(temporary_).c_str());
}

int AtomicReplacement::Create(const struct stat* /*old*/) {
  TABWERK_FAIL_POINT(kFileCreation, "create",
                     return fail_points::ErrorNumber(fail_points::Site::kFileCreation));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = HiddenName();
    const HANDLE handle =
        CreateFileW(windows::Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = windows::LastErrorNumber();
      if (error != EEXIST) return error;
      continue;
    }
    temporary_ = std::move(name);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      return EMFILE;
    }
    fd_.reset(fd);
    return 0;
  }
  return EEXIST;
}

int AtomicReplacement::Commit() {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_.get()));
  if (!FlushFileBuffers(handle)) return windows::LastErrorNumber();
  // The hidden attribute was the temporary's; the target has the old
  // file's attributes, or none.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) {
    return windows::LastErrorNumber();
  }
  // The replacement needs the new file closed.
  fd_.reset(-1);
  const std::wstring target = windows::Wide(path_);
  const std::wstring replacement = windows::Wide(temporary_);
  // A folder of the target's name stays, as a rename on POSIX systems
  // leaves it; Wine's ReplaceFileW would move it aside.
  if (IsFolder(target)) return EISDIR;
  DWORD error = 0;
  for (int attempt = 0; attempt < kHeldOpenAttempts; ++attempt) {
    if (attempt > 0) Sleep(kHeldOpenPauseMilliseconds);
    error = Replace(target, replacement);
    if (error == 0 || !HeldOpen(error, target)) break;
  }
  if (error != 0) return HeldOpen(error, target) ? kErrorHeldOpen : windows::ErrorNumberOf(error);
  temporary_.clear();
  return 0;
}

}  // namespace platform
