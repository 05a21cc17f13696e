#include "window_rules/caption.h"

#include <array>

#include "platform/file_version.h"
#include "platform/program_file.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"

namespace window_rules {
namespace {

// The ten key names of the version information, in this order and letter
// case. "Fileversion", "LegalTradeMarks" and "OriginalFileName" differ in
// case from the file's keys, which the case-blind lookup does not mind. A
// table of the module: it lives as long as the program and goes when the
// module stops.
const std::array<std::string, 10> VersionInfoKeys = {
    "CompanyName",     "FileDescription",  "Fileversion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};

}  // namespace

std::string GetFileVersionString() {
  return platform::LookUpFileVersion(platform::ProgramFilePath(), VersionInfoKeys);
}

std::string MainCaption() {
  return std::string(kWindowTitle) + " (Version " +
         platform::Utf16ToUtf8(platform::Windows1252ToUtf16(GetFileVersionString())) + ")";
}

}  // namespace window_rules
