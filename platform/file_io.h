#pragma once
// The program's own files through descriptors, the same on every system:
// bytes go in and out untranslated, and sizes and offsets are 64-bit. Each
// system has its file (file_io_posix.cpp, file_io_windows.cpp). Every
// function that fails returns -1 (or false) with errno set to the reason,
// as the POSIX calls do.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The error number of a file that another program holds open and will not
// share, so that it can be neither replaced nor removed: only Windows
// reports it. It lies outside every C runtime's errno values.
inline constexpr int kErrorHeldOpen = 0x20000;

// A file opened for reading: its descriptor, or -1 and the reason.
struct OpenedFile {
  int fd = -1;
  int error = 0;
  bool not_regular = false;  // something is there, but no regular file
  std::uint64_t size = 0;    // the file's size when it was opened
};
// Opens the regular file `path` (UTF-8) for reading from its start. A
// folder, a FIFO (with or without a writer), a device or a socket (on
// Windows also the device names NUL, CON, COM1, ...) is refused as not
// regular at once, without blocking.
OpenedFile OpenRegularFileForReading(const std::string& path);

// Reads at most `size` bytes; returns how many, 0 at the end of the file.
std::int64_t ReadFromFile(int fd, void* into, std::size_t size);
// Writes at most `size` bytes at the descriptor's position and moves it
// past them; returns how many.
std::int64_t WriteToFile(int fd, const void* data, std::size_t size);
// Writes at most `size` bytes at `offset`, leaving the descriptor's
// position where it was; returns how many.
std::int64_t WriteToFileAt(int fd, const void* data, std::size_t size, std::uint64_t offset);
// The descriptor's position.
std::int64_t FileOffset(int fd);
// Closes the descriptor; returns 0 or the reason.
int CloseFile(int fd);

}  // namespace platform
