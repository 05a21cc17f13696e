#pragma once
// Text as the workbook's XML parts carry it: the declaration each part opens
// with, UTF-16 cell texts and names written as UTF-8 with the XML escapes,
// the format's `_xHHHH_` escapes for the characters XML cannot carry, and
// the column letters and numbers of cell references. Every function appends
// to a std::string.
//
// The rules, so that every reader gives a text back as it was written:
//   & < > " '        as &amp; &lt; &gt; &quot; &apos;
//   tab, line feed   as they are (in an attribute as &#9; &#10;)
//   carriage return  as &#13;, because a parser turns a bare one into a
//                    line feed
//   other control characters, U+FFFE, U+FFFF and unpaired surrogates
//                    as _xHHHH_ (four upper-case hex digits)
//   an underscore that would begin such an escape as a reader sees it
//   ("_x0041_", "_X0041_", "_x41_", or "_x0041" before a character written
//   as _xHHHH_) as _x005F_, the escape of the underscore itself

#include <cstdint>
#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

// The first line of every XML part of the package.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Appends `text` as the character data of an element (a cell text).
void AppendXmlText(std::string& out, std::u16string_view text);
// Appends `text` as the value of an attribute in double quotes (a sheet
// name).
void AppendXmlAttribute(std::string& out, std::u16string_view text);
// Appends UTF-8 `text` (a number format code) as an attribute value, by the
// same rules as a UTF-16 one; a piece that is no well-formed UTF-8 is
// written as U+FFFD (platform/utf8.h), as the .xls writer stores it.
void AppendXmlAttribute(std::string& out, std::string_view text);

// True when `text` needs xml:space="preserve" on its element: it begins or
// ends with white space, which a reader would drop otherwise.
bool NeedsSpacePreserved(std::u16string_view text);

// The letters of a 0-based column: 0 is "A", 25 "Z", 26 "AA", 16383 "XFD".
std::string ColumnName(std::uint32_t column);
// A cell reference such as "B7" from 0-based row and column.
std::string CellReference(std::uint32_t row, std::uint32_t column);

}  // namespace spreadsheet::xlsx
