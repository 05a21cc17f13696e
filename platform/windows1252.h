#pragma once
// Windows-1252, the 8-bit code page of logger exports and cell texts.

#include <string>
#include <string_view>

namespace platform {

// Converts Windows-1252 bytes to UTF-16. The five bytes that the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of
// the same value, so every byte has exactly one character.
std::u16string Windows1252ToUtf16(std::string_view bytes);

// Converts UTF-16 to Windows-1252, the inverse of Windows1252ToUtf16. A
// character the code page lacks becomes "?", a surrogate pair one "?".
std::string Utf16ToWindows1252(std::u16string_view text);

}  // namespace platform
