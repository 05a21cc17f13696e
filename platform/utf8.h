#pragma once
// UTF-8, the system's own text (file paths, the settings file, the log and
// format codes), to and from the UTF-16 of cell texts and version blocks.

#include <string>
#include <string_view>

namespace platform {

// Converts UTF-8 to UTF-16. Each piece that is no well-formed UTF-8 (a byte
// that starts no sequence, a sequence cut short, an overlong form, a
// surrogate, a code point beyond U+10FFFF) becomes one U+FFFD: a lead byte
// with the continuation bytes that could still have completed it, or a
// byte on its own. When `well_formed` is given, it tells whether there was
// no such piece.
std::u16string Utf8ToUtf16(std::string_view bytes, bool* well_formed = nullptr);

// Converts UTF-16 to UTF-8, the inverse of Utf8ToUtf16; an unpaired
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
