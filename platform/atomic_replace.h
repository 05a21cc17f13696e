#pragma once
// Replacing a file all at once, for the settings file and the saved
// workbook alike: the new contents go to a file of their own in the same
// folder, which is synced and then renamed over the target, so that the
// target is always either the old file or the complete new one.
//
// On POSIX systems (atomic_replace_posix.cpp) the new file has no name while
// it is written (O_TMPFILE), so a process killed in the middle leaves
// nothing behind; it gets a hidden name only when complete and synced, right
// before the rename. Only on a filesystem without unnamed files is it a
// hidden named file from the start, removed again on every failure.
//
// On Windows (atomic_replace_windows.cpp) the new file is a hidden named
// file from the start, opened by its UTF-16 name, flushed with
// FlushFileBuffers and put in place with ReplaceFileW, which keeps the old
// file's attributes, or MoveFileExW where there is no old file. A target
// that another program holds open fails with kErrorHeldOpen
// (platform/file_io.h) after a short retry, and the target stays as it was.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/file_descriptor.h"

namespace platform {

// The status of the regular file at `path`, whose mode and owner its
// replacement keeps; nothing when no regular file is there (nothing at
// all, a folder, a device, or a path that cannot be examined). On Windows
// the mode has its write bits unless the file has the read-only attribute.
std::optional<struct stat> RegularFileStatus(const std::string& path);

// True for a file that no one may write: its mode has no write bit at all.
// Decided by the mode alone, so that it holds for every caller, the
// superuser too, whom an access check would let through.
inline bool IsWriteProtected(const struct stat& status) { return (status.st_mode & 0222) == 0; }

class AtomicReplacement {
 public:
  // Prepares the replacement of the file at `path`; nothing is created yet.
  explicit AtomicReplacement(std::string path);
  // Drops the new file unless it was committed.
  ~AtomicReplacement();
  AtomicReplacement(const AtomicReplacement&) = delete;
  AtomicReplacement& operator=(const AtomicReplacement&) = delete;

  // Creates the new file: with the permissions of `old` (and its owner where
  // the system lets the caller give it away), or with mode 0666 less the
  // umask when `old` is null; on Windows the replacement gives it the old
  // file's attributes. Returns 0 or the reason it could not.
  int Create(const struct stat* old = nullptr);
  // The new file's descriptor, for writing its contents, once created.
  int fd() const { return fd_.get(); }
  // Syncs the new file and puts it in the place of `path`; returns 0 or the
  // reason it could not, and then `path` is as it was.
  int Commit();

 private:
  // How often a new hidden name is tried before giving up.
  static constexpr int kNameAttempts = 100;
  // A hidden name beside the target that is likely free: ".NAME.xxxxxxxx".
  std::string HiddenName() const;

  std::string path_;
  std::string directory_;
  std::string temporary_;  // the named file while there is one
  FileDescriptor fd_{-1};
};

}  // namespace platform
