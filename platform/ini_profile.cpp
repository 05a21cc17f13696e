#include "platform/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/atomic_replace.h"
#include "platform/file_descriptor.h"
#include "platform/ini_profile_arguments.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Unquote(std::string_view value) {
  // The size test keeps a lone quotation mark, its own first and last character, from counting as
  // a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

enum class LineKind { kBlank, kComment, kSection, kValue, kOther };

// One line of the file, as offsets into its contents.
struct IniLine {
  std::size_t text_end = 0;  // where the line end (LF or CR LF) or the file begins
  std::size_t end = 0;       // where the next line begins
  LineKind kind = LineKind::kOther;
  // Points into the contents that were split, so those must stay alive and unchanged while the
  // line is used.
  std::string_view name;        // the section's or the key's name
  std::size_t value_start = 0;  // just after the "=" of a value line
};

IniLine ClassifyLine(std::string_view contents, std::size_t start, std::size_t text_end,
                     std::size_t end) {
  IniLine line;
  line.text_end = text_end;
  line.end = end;
  const std::string_view text = contents.substr(start, text_end - start);
  const std::string_view trimmed = TrimProfileBlanks(text);
  if (trimmed.empty()) {
    line.kind = LineKind::kBlank;
  } else if (trimmed.front() == ';') {
    line.kind = LineKind::kComment;
  } else if (const std::size_t bracket = trimmed.find(']');
             trimmed.front() == '[' && bracket != std::string_view::npos) {
    line.kind = LineKind::kSection;
    line.name = TrimProfileBlanks(trimmed.substr(1, bracket - 1));
  } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
    line.kind = LineKind::kValue;
    line.name = TrimProfileBlanks(text.substr(0, equals));
    line.value_start = start + equals + 1;
  }
  return line;
}

std::size_t BodyStart(std::string_view contents) {
  return contents.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

std::vector<IniLine> SplitLines(std::string_view contents) {
  std::vector<IniLine> lines;
  std::size_t start = BodyStart(contents);
  while (start < contents.size()) {
    const std::size_t newline = contents.find('\n', start);
    std::size_t text_end = contents.size();
    std::size_t end = contents.size();
    if (newline != std::string_view::npos) {
      end = newline + 1;
      // A CR is looked for only inside this line: "a\r\n" at offset 0 gives text_end 1 and end 3,
      // while a lone LF there has no byte before it.
      text_end = (newline > start && contents[newline - 1] == '\r') ? newline - 1 : newline;
    }
    lines.push_back(ClassifyLine(contents, start, text_end, end));
    start = end;
  }
  return lines;
}

// Where a key stands or would go in the lines of a file.
struct Place {
  std::optional<std::size_t> section;  // the first section line of that name
  std::optional<std::size_t> key;      // the key's first line in that section
  // Meaningful only when section is set; an empty section has its own line here.
  std::size_t last_content = 0;        // the section's last line that is neither blank nor comment
};

Place FindKey(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
  Place place;
  std::size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].kind == LineKind::kSection && AsciiEqualIgnoringCase(lines[i].name, section))) {
    ++i;
  }
  if (i == lines.size()) return place;
  place.section = i;
  place.last_content = i;
  for (++i; i < lines.size() && lines[i].kind != LineKind::kSection; ++i) {
    if (lines[i].kind == LineKind::kValue && !place.key &&
        AsciiEqualIgnoringCase(lines[i].name, key)) {
      place.key = i;
    }
    if (lines[i].kind != LineKind::kBlank && lines[i].kind != LineKind::kComment) {
      place.last_content = i;
    }
  }
  return place;
}

// Reads the whole regular file at `path` into `contents` and its status into
// `status`; returns 0 or the reason it could not. O_NONBLOCK keeps a FIFO in
// the file's place from blocking the open.
int ReadRegularFile(const std::string& path, std::string& contents, struct stat& status) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return errno;
  // The status comes from the open descriptor, so the type checks and the bytes concern the same
  // file even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  contents.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    contents.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string_view LineEndOf(std::string_view contents) {
  const std::size_t newline = contents.find('\n');
  return (newline != std::string_view::npos && newline > 0 && contents[newline - 1] == '\r')
             ? "\r\n"
             : "\n";
}

// Returns the file's contents with `key` in `section` set to `value`.
std::string WithValue(std::string_view contents, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<IniLine> lines = SplitLines(contents);
  const Place place = FindKey(lines, section, key);
  const std::string_view eol = LineEndOf(contents);
  std::string result;
  // Only the bytes between the "=" and the line end change: "K = 1\r\n" set to 2 becomes "K
  // =2\r\n".
  if (place.key) {
    const IniLine& line = lines[*place.key];
    result.append(contents.substr(0, line.value_start));
    result.append(value);
    result.append(contents.substr(line.text_end));
    return result;
  }
  std::size_t at = contents.size();
  if (place.section) at = lines[place.last_content].end;
  result.append(contents.substr(0, at));
  // Only a last line can lack its LF: "[a]\nx=1" needs one before "y=2". An empty file, or one
  // with just a byte order mark, gets no leading line break.
  if (at > BodyStart(contents) && contents[at - 1] != '\n') result.append(eol);
  if (!place.section) result.append("[").append(section).append("]").append(eol);
  result.append(key).append("=").append(value).append(eol);
  result.append(contents.substr(at));
  return result;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // write may take fewer bytes than offered, so the rest is offered again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The file a write replaces: the target of a symbolic link, so that the
// link stays a link.
std::string FileToReplace(std::string_view file_name) {
  std::string path(file_name);
  std::error_code error;
  // Renaming over the link itself would replace the link. When canonical fails, the path stays as
  // given.
  if (std::filesystem::is_symlink(path, error)) {
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (!error) path = target.string();
  }
  return path;
}

int WriteValue(std::string_view section, std::string_view key, std::string_view value,
               std::string_view file_name) {
  if (!ProfileLineReadsBack(section, key, value)) return EINVAL;
  const std::string path = FileToReplace(file_name);
  std::string contents;
  struct stat status {};
  const int read_error = ReadRegularFile(path, contents, status);
  const bool exists = read_error == 0;
  if (!exists && read_error != ENOENT) return read_error;
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  AtomicReplacement replacement(path);
  if (const int error = replacement.Create(exists ? &status : nullptr); error != 0) return error;
  if (const int error = WriteAll(replacement.fd(), WithValue(contents, section, key, value));
      error != 0) {
    return error;
  }
  return replacement.Commit();
}

}  // namespace

std::size_t GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view default_value, std::span<char> buffer,
                                     std::string_view file_name) {
  std::string_view result = TrimTrailingProfileBlanks(default_value);
  std::string contents;
  struct stat status {};
  if (ReadRegularFile(std::string(file_name), contents, status) == 0) {
    const std::vector<IniLine> lines = SplitLines(contents);
    const Place place = FindKey(lines, TrimProfileBlanks(section), TrimProfileBlanks(key));
    if (place.key) {
      const IniLine& line = lines[*place.key];
      result = Unquote(TrimProfileBlanks(
          std::string_view(contents).substr(line.value_start, line.text_end - line.value_start)));
    }
  }
  if (buffer.empty()) return 0;
  const std::size_t length = std::min(result.size(), buffer.size() - 1);
  std::copy_n(result.begin(), length, buffer.begin());
  buffer[length] = '\0';
  return length;
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view file_name) {
  const int error =
      WriteValue(TrimProfileBlanks(section), TrimProfileBlanks(key), value, file_name);
  if (error != 0) errno = error;
  return error == 0;
}

}  // namespace platform
