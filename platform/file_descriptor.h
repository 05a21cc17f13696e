#pragma once
// An open file descriptor that closes itself: the one owner of every
// descriptor the program opens for its own files.

#include "platform/file_io.h"

namespace platform {

// Closes the descriptor it holds.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(-1); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes the held descriptor, if any, and holds `fd` instead.
  void reset(int fd) {
    if (fd_ >= 0) CloseFile(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

}  // namespace platform
