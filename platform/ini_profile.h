#pragma once
// The INI profile functions behind the settings file: one value read from a
// section, one value written into it, with the rules of the Windows functions
// the program stands in for. The stand-in's write replaces the whole file
// atomically.
//
// The file's rules, for reading and writing alike:
// - Bytes are the system's own (UTF-8 here) and are never converted; a
//   character is a byte. A UTF-8 byte order mark at the very start is not
//   part of the first line and stays where it is.
// - A line ends at LF; a CR right before the LF belongs to the line end.
// - Blanks are space, tab, CR, VT and FF.
// - A section line starts (after blanks) with "[" and holds a "]"; its name is
//   what stands between the "[" and the first "]", without blanks around it.
//   Text after the "]" does not count. Its section runs to the next section
//   line. Lines before the first section line belong to no section.
// - A comment line starts (after blanks) with ";".
// - Every other line that holds a "=" is a value line: its key is the text
//   before the first "=", its value the text after it to the end of the line,
//   both without blanks around them. A ";" later in the line is part of the
//   value. Lines without "=" are kept but never read.
// - Section and key names match without regard to the case of A to Z.
// - Where a section or a key appears more than once, the first one counts;
//   the later ones are never read nor written, and stay as they are.
//
// On Windows these are the system's own functions in their W forms
// (ini_profile_windows.cpp; the stand-in, ini_profile.cpp, is not built
// there), and the rules are the system's, which differ in this:
// - The file's text is in the ANSI code page, as the A forms keep it; names,
//   values and the file's name are UTF-8 here and converted. A name or
//   value that the code page cannot hold is refused (EILSEQ), never written
//   as the system's best fit.
// - A UTF-8 byte order mark is no mark: on line 1 it spoils the first
//   section line.
// - The system lays out what it writes in its own way (CR LF line ends)
//   and writes the file itself, not by the atomic replacement below.
// - A relative file name is looked for in the Windows folder.

#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

// The buffer the settings reads use: 2047 characters and the closing NUL.
inline constexpr std::size_t kProfileStringBufferSize = 2048;

// Reads the value of `key` in `section` of the file `file_name` into
// `buffer`, NUL-terminated, and returns its length. The value loses the
// blanks around it and then one pair of enclosing quotation marks (double or
// single, the same at both ends). An empty value is returned as empty. When
// the file cannot be read or the section or the key is missing,
// `default_value` without its trailing blanks is returned instead. What does
// not fit is cut: at most buffer.size() - 1 characters come back, so a
// buffer of kProfileStringBufferSize bytes takes the first 2047 (on
// Windows characters of the code page, whose UTF-8 is cut again at a whole
// character where it takes more bytes than the buffer holds). An empty
// buffer receives nothing and 0 is returned. Blanks around `section` and
// `key` do not count.
std::size_t GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view default_value, std::span<char> buffer,
                                     std::string_view file_name);

// Sets `key` in `section` of the file `file_name` to `value`, written as it
// is, without quotation marks, and returns true; returns false with errno
// set to the reason when the file cannot be written, and then the file is
// as it was.
//
// Where the key stands, its line keeps everything up to its "=" (the key's
// letters and spacing) and its line end; the value after the "=" is
// replaced. A new key goes on a line of its own after the section's last
// line that is neither blank nor a comment (right after the section line
// when there is none), so blank lines and comments before the next section
// stay before it. A new section goes at the end of the file, its line first,
// then the key. A missing file is created (mode 0666 less the umask). New
// lines end as the file's first line does (CR LF or LF; LF in a file without
// any), and a last line without a line end gets one before a new line
// follows it. Every other byte of the file stays as it is. Blanks around
// `section` and `key` do not count, as on reading.
//
// The file is replaced as a whole: the new contents go to a temporary file
// in the same folder, which is synced and renamed over the file, so the
// file is always either the old one or the complete new one, and no
// temporary stays behind, even when the process is killed in the middle
// (on a filesystem without unnamed files, O_TMPFILE, a hidden one may).
// The new file keeps the old one's permissions; a symbolic link is written
// through to the file it names. The write is refused, and the file left
// alone, when the file exists and may not be written (a read-only file,
// unless the system lets the caller write it anyway), when it is a
// directory (EISDIR) or something else that is no regular file (EINVAL),
// when its folder cannot take a new file, and when a name or the value holds
// a line break, `key` a "=" or a leading ";" or "[", or `section` a "]"
// (EINVAL): such a line would not read back as what was written. On Windows
// a read-only file gives EACCES, a folder EISDIR and a file another program
// holds open without sharing it kErrorHeldOpen (platform/file_io.h).
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view file_name);

}  // namespace platform
