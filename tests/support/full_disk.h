#pragma once
// A disk that fills up, for the saves' tests. On POSIX systems a file size
// limit (RLIMIT_FSIZE) with SIGXFSZ ignored, so that write() fails with
// EFBIG, set in a child process so that the test runner keeps its own
// limits, and /dev/full. Windows has neither: there the fail point
// kFileWrite (platform/fail_points.h) fails the writes from a given one on
// with ENOSPC, as a full disk does, so a test that fills the disk links the
// libraries' twins on Windows (`full_disk` in tests/CMakeLists.txt).

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "spreadsheet/cells/error.h"
#include "tests/support/temp_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/fail_points.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tabwerk::test {

// Where the disk is full, for each kind of system.
struct FullDisk {
  std::uint64_t limit;  // the file size limit in bytes
  int failing_write;    // Windows: the first write that fails, counted from 1
};

#ifdef _WIN32
inline constexpr int kFullDiskError = ENOSPC;
#else
inline constexpr int kFullDiskError = EFBIG;
#endif

// Runs `save` on the full disk `disk` and returns the message of the
// spreadsheet::Error it raised, or what happened instead ("saved anyway",
// "child failed", ...).
inline std::string SaveErrorOnFullDisk(const FullDisk& disk, const std::function<void()>& save) {
#ifdef _WIN32
  namespace fp = platform::fail_points;
  fp::Arm(fp::Site::kFileWrite,
          {.on_pass = disk.failing_write, .strikes = 1 << 30, .error_number = ENOSPC});
  std::string message = "saved anyway";
  try {
    save();
  } catch (const spreadsheet::Error& error) {
    message = error.what();
  }
  if (fp::Passes(fp::Site::kFileWrite) < disk.failing_write) message = "the disk never filled";
  fp::DisarmAll();
  return message;
#else
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{disk.limit, disk.limit};
    std::string message = "no limit";
    if (::setrlimit(RLIMIT_FSIZE, &file_size) == 0) {
      try {
        save();
        message = "saved anyway";
      } catch (const spreadsheet::Error& error) {
        message = error.what();
      }
    }
    const ssize_t written = ::write(pipe_ends[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char piece[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], piece, sizeof piece)) > 0;) {
    message.append(piece, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "child failed";
  }
  return message;
#endif
}

// A descriptor open for writing on which every write fails as on a full
// disk, with ENOSPC: /dev/full, or on Windows a new file in a test folder
// while the fail point kFileWrite strikes every write.
class FullDiskFile {
 public:
#ifdef _WIN32
  FullDiskFile() : path_(dir_.File("voll.bin")) {
    fd_ = ::_open(path_.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    namespace fp = platform::fail_points;
    fp::Arm(fp::Site::kFileWrite, {.on_pass = 1, .strikes = 1 << 30, .error_number = ENOSPC});
  }
  ~FullDiskFile() {
    platform::fail_points::DisarmAll();
    if (fd_ >= 0) ::_close(fd_);
  }
#else
  FullDiskFile() : path_("/dev/full"), fd_(::open(path_.c_str(), O_WRONLY | O_CLOEXEC)) {}
  ~FullDiskFile() {
    if (fd_ >= 0) ::close(fd_);
  }
#endif
  FullDiskFile(const FullDiskFile&) = delete;
  FullDiskFile& operator=(const FullDiskFile&) = delete;

  // -1 when it could not be opened.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
#ifdef _WIN32
  TempDir dir_;
#endif
  std::string path_;
  int fd_ = -1;
};

}  // namespace tabwerk::test
