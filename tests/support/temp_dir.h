#pragma once
// A fresh directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

namespace tabwerk::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Returns path() / name as a string.
  std::string File(std::string_view name) const;
  // Writes `bytes` to path() / name and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // Lists the names in path(), sorted.
  std::string Listing() const;

 private:
  std::filesystem::path path_;
};

// Reads a whole file; throws when it cannot.
std::string ReadFileBytes(const std::string& path);

}  // namespace tabwerk::test
