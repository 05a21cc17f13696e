// version_probe FILE [SUB_BLOCK...]
// Prints what the system's version functions read from FILE, one line
// each, in UTF-8:
//   size N                 GetFileVersionInfoSizeW
//   lookup TEXT            the window's file version lookup
//                          (platform::LookUpFileVersion), Windows-1252 shown
//                          as UTF-8
//   fixed W1 ... W13       the fixed file info's 32-bit words, in hex
//   translation L C ...    the translation list's language and code page
//                          pairs, in hex
//   text SUB_BLOCK=VALUE   each text SUB_BLOCK (VALUE up to its first NUL)
// A value the functions do not find reads "-" ("text SUB_BLOCK -"). The
// last line, "end", tells that the probe got through.

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_version.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "platform/windows_support.h"

namespace {

// The window's key names, letter case as it has them.
const std::array<std::string, 10> kWindowKeys = {
    "CompanyName",     "FileDescription",  "Fileversion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};

// The value at `sub_block` and its length as VerQueryValueW gives them.
bool Query(std::vector<char>& info, std::string_view sub_block, const void** value, UINT* length) {
  void* found = nullptr;
  if (info.empty() ||
      !VerQueryValueW(info.data(), platform::windows::Wide(sub_block).c_str(), &found, length))
    return false;
  *value = found;
  return true;
}

void PrintWords(const char* name, std::vector<char>& info, std::string_view sub_block,
                std::size_t word_size) {
  const void* value = nullptr;
  UINT length = 0;
  std::printf("%s", name);
  if (!Query(info, sub_block, &value, &length)) {
    std::printf(" -\n");
    return;
  }
  const auto* bytes = static_cast<const unsigned char*>(value);
  for (std::size_t at = 0; at + word_size <= length; at += word_size) {
    std::uint32_t word = 0;
    for (std::size_t i = word_size; i-- > 0;) word = word << 8 | bytes[at + i];
    std::printf(" %0*x", static_cast<int>(2 * word_size), word);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = platform::StartProcess(argc, argv).arguments;
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: version_probe FILE [SUB_BLOCK...]\n");
    return 2;
  }
  const std::wstring file = platform::windows::Wide(arguments[0]);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::vector<char> info(size);
  if (size > 0 && !GetFileVersionInfoW(file.c_str(), 0, size, info.data())) info.clear();

  std::printf("size %lu\n", static_cast<unsigned long>(size));
  const std::string lookup = platform::LookUpFileVersion(arguments[0], kWindowKeys);
  std::printf("lookup %s\n", platform::Utf16ToUtf8(platform::Windows1252ToUtf16(lookup)).c_str());
  PrintWords("fixed", info, "\\", 4);
  PrintWords("translation", info, "\\VarFileInfo\\Translation", 2);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const void* value = nullptr;
    UINT length = 0;
    if (!Query(info, arguments[i], &value, &length)) {
      std::printf("text %s -\n", arguments[i].c_str());
      continue;
    }
    const std::u16string_view text(static_cast<const char16_t*>(value), length);
    std::printf("text %s=%s\n", arguments[i].c_str(),
                platform::Utf16ToUtf8(text.substr(0, text.find(u'\0'))).c_str());
  }
  std::printf("end\n");
  return 0;
}
