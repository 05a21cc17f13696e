#include "platform/path.h"

namespace platform {
namespace {

// Index of the first character of the last path component.
std::size_t LastComponentStart(std::string_view path) {
  const std::size_t slash = path.find_last_of(kPathComponentEnds);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Index of the extension's dot in the last component, or npos.
std::size_t ExtensionDot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A dot before the last component belongs to a directory: in "/a.b/c" the dot is at 2 but the
  // component starts at 5.
  if (dot == std::string_view::npos || dot < LastComponentStart(path))
    return std::string_view::npos;
  return dot;
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(LastComponentStart(path)));
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, LastComponentStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  // With npos, substr keeps the whole path. No dot is added, so `ext` must bring its own.
  std::string result(path.substr(0, ExtensionDot(path)));
  result += ext;
  return result;
}

std::string JoinWithSeparator(std::string_view dir, std::string_view name) {
  std::string result;
  result.reserve(dir.size() + 1 + name.size());
  result += dir;
  result += kPathSeparator;
  result += name;
  return result;
}

}  // namespace platform
