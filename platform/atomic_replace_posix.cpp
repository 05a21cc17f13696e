#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fail_points.h"

namespace platform {
namespace {

// Makes the rename itself durable. The file is already in its place, so a
// failure here is no failure of the replacement.
void SyncDirectory(const std::string& directory) {
  const FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::optional<struct stat> RegularFileStatus(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status;
}

AtomicReplacement::~AtomicReplacement() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

int AtomicReplacement::Create(const struct stat* old) {
  TABWERK_FAIL_POINT(kFileCreation, "create",
                     return fail_points::ErrorNumber(fail_points::Site::kFileCreation));
  fd_.reset(::open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (fd_.get() < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
    int attempt = 0;
    for (; attempt < kNameAttempts && fd_.get() < 0; ++attempt) {
      std::string name = HiddenName();
      fd_.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd_.get() >= 0) {
        temporary_ = std::move(name);
      } else if (errno != EEXIST) {
        return errno;
      }
    }
    if (fd_.get() < 0) return EEXIST;
  }
  if (old != nullptr) {
    if (::fchmod(fd_.get(), old->st_mode & 07777) != 0) return errno;
    // Only a privileged caller may give the file to its old owner; anyone
    // else writes a file of their own anyway.
    [[maybe_unused]] const int not_an_error = ::fchown(fd_.get(), old->st_uid, old->st_gid);
  }
  return 0;
}

int AtomicReplacement::Commit() {
  if (::fsync(fd_.get()) != 0) return errno;
  if (temporary_.empty()) {
    // The unnamed file gets its hidden name only now, complete and synced,
    // just before the rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; temporary_.empty(); ++attempt) {
      std::string name = HiddenName();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = std::move(name);
      } else if (errno != EEXIST || attempt + 1 == kNameAttempts) {
        return errno;
      }
    }
  }
  // Renamed at once: only a kill in between these two calls can leave the
  // hidden name behind, and then it names a complete copy.
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
  temporary_.clear();
  // The contents are synced and in place, so closing cannot lose them.
  fd_.reset(-1);
  SyncDirectory(directory_);
  return 0;
}

}  // namespace platform
