// Texts as the workbook's XML carries them: the escapes, the format's own
// _xHHHH_ escapes and the protection of look-alikes, and cell references.

#include "spreadsheet/xlsx/xml_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "tests/platform/case_name.h"

namespace spreadsheet::xlsx {
namespace {

// Runs a table of UTF-16 texts through AppendXmlText and AppendXmlAttribute and compares the UTF-8
// results, then calls the helpers for space preservation, column names and cell references
// directly. Each table row pairs one input with two expected outputs, because the two contexts
// treat white space differently: a tab or line feed stays literal in character data but becomes a
// numeric reference in an attribute.
struct TextCase {
  const char* what;
  std::u16string text;
  std::string element;    // as character data
  std::string attribute;  // as an attribute value
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is shown by its label and
// not as a dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

const TextCase kTextCases[] = {
    {"plain", u"Messwert 1", "Messwert 1", "Messwert 1"},
    {"umlauts and euro as UTF-8", u"Größe €",
     "Gr\xC3\xB6\xC3\x9F"
     "e \xE2\x82\xAC",
     "Gr\xC3\xB6\xC3\x9F"
     "e \xE2\x82\xAC"},
    {"outside the BMP", u"\U0001D11E", "\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
    {"markup characters", u"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f",
     "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
    {"an entity stays text", u"&amp;", "&amp;amp;", "&amp;amp;"},
    {"tab and line feed", u"a\tb\nc", "a\tb\nc", "a&#9;b&#10;c"},
    {"carriage return", u"a\rb\r\n", "a&#13;b&#13;\n", "a&#13;b&#13;&#10;"},
    {"control characters", u"\x01\x08\x0B\x0C\x1F", "_x0001__x0008__x000B__x000C__x001F_",
     "_x0001__x0008__x000B__x000C__x001F_"},
    {"the null character", std::u16string(1, u'\0'), "_x0000_", "_x0000_"},
    {"non-characters", u"\uFFFE\uFFFF", "_xFFFE__xFFFF_", "_xFFFE__xFFFF_"},
    {"unpaired surrogates", std::u16string{0xD800, u'a', 0xDC00}, "_xD800_a_xDC00_",
     "_xD800_a_xDC00_"},
    {"DEL and C1 controls are XML characters", u"\x7F\x85", "\x7F\xC2\x85", "\x7F\xC2\x85"},
    {"an escape look-alike", u"_x0041_", "_x005F_x0041_", "_x005F_x0041_"},
    {"an upper-case look-alike", u"_X0041_", "_x005F_X0041_", "_x005F_X0041_"},
    {"lower-case hex digits", u"_x00e4_", "_x005F_x00e4_", "_x005F_x00e4_"},
    {"fewer digits, which LibreOffice takes too", u"_x41_ _x4_", "_x005F_x41_ _x005F_x4_",
     "_x005F_x41_ _x005F_x4_"},
    {"a look-alike ended by an escaped character", u"_x0041\x01", "_x005F_x0041_x0001_",
     "_x005F_x0041_x0001_"},
    {"the escape of the underscore", u"_x005F_", "_x005F_x005F_", "_x005F_x005F_"},
    {"no look-alikes", u"_x_ _x0041 _xZZZZ_ _x00041_ x0041_ _",
     "_x_ _x0041 _xZZZZ_ _x00041_ x0041_ _", "_x_ _x0041 _xZZZZ_ _x00041_ x0041_ _"},
    {"doubled underscores", u"__x0041__", "__x005F_x0041__", "__x005F_x0041__"},
};

class XmlTextEscaping : public testing::TestWithParam<TextCase> {};

TEST_P(XmlTextEscaping, WritesWhatEveryReaderGivesBackAsItWas) {
  const TextCase& c = GetParam();
  // Starting with a character already in the string shows that the function appends; one that
  // cleared or replaced its output would fail each row.
  std::string element = "<";
  AppendXmlText(element, c.text);
  EXPECT_EQ(element, "<" + c.element);
  std::string attribute = "=";
  AppendXmlAttribute(attribute, c.text);
  EXPECT_EQ(attribute, "=" + c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlTextEscaping, testing::ValuesIn(kTextCases),
                         tabwerk::test::NameFromWhat());

// A number format code comes as UTF-8 and follows the same rules: the rows
// of the table whose text UTF-8 carries (an unpaired surrogate it does not).
std::vector<TextCase> CasesInUtf8() {
  std::vector<TextCase> cases;
  for (const TextCase& c : kTextCases) {
    if (platform::Utf8ToUtf16(platform::Utf16ToUtf8(c.text)) == c.text) cases.push_back(c);
  }
  return cases;
}

class XmlUtf8AttributeEscaping : public testing::TestWithParam<TextCase> {};

TEST_P(XmlUtf8AttributeEscaping, WritesUtf8AsTheUtf16Text) {
  const TextCase& c = GetParam();
  std::string attribute = "=";
  AppendXmlAttribute(attribute, std::string_view(platform::Utf16ToUtf8(c.text)));
  EXPECT_EQ(attribute, "=" + c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlUtf8AttributeEscaping, testing::ValuesIn(CasesInUtf8()),
                         tabwerk::test::NameFromWhat());

TEST(XmlText, FormatCodesAsAttributes) {
  std::string out;
  AppendXmlAttribute(out, std::string_view("DD.MM.YYYY hh:mm:ss \"Uhr\" & <>'"));
  EXPECT_EQ(out, "DD.MM.YYYY hh:mm:ss &quot;Uhr&quot; &amp; &lt;&gt;&apos;");
  out.clear();
  AppendXmlAttribute(out, std::string_view("0,0 \xFF\xC3 \"m\xC2\xB3\""));  // a stray, a cut byte
  EXPECT_EQ(out, "0,0 \xEF\xBF\xBD\xEF\xBF\xBD &quot;m\xC2\xB3&quot;");
}

TEST(XmlText, SpacePreservedForWhiteSpaceAtEitherEnd) {
  EXPECT_FALSE(NeedsSpacePreserved(u""));
  EXPECT_FALSE(NeedsSpacePreserved(u"a b"));
  EXPECT_TRUE(NeedsSpacePreserved(u" a"));
  EXPECT_TRUE(NeedsSpacePreserved(u"a "));
  // Line feed, tab and carriage return count like the blank, and a lone one is the first and the
  // last character at once.
  EXPECT_TRUE(NeedsSpacePreserved(u"\na"));
  EXPECT_TRUE(NeedsSpacePreserved(u"a\t"));
  EXPECT_TRUE(NeedsSpacePreserved(u"\r"));
}

TEST(XmlText, ColumnNamesAndReferences) {
  // Columns count from 0 and the letters have no zero digit, so the length grows after 26
  // one-letter names and again after 26 * 26 = 676 two-letter ones: 26 + 676 = 702 is "AAA". The
  // pairs sit on both sides of each step, and 16383 is the last column of an XLSX sheet.
  const std::pair<std::uint32_t, const char*> names[] = {{0, "A"},    {25, "Z"},    {26, "AA"},
                                                         {51, "AZ"},  {52, "BA"},   {255, "IV"},
                                                         {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& [column, name] : names) EXPECT_EQ(ColumnName(column), name) << column;
  // The row comes first, then the column, both from 0; the row is printed one higher, so 65535
  // becomes 65536.
  EXPECT_EQ(CellReference(0, 0), "A1");
  EXPECT_EQ(CellReference(65535, 255), "IV65536");
  EXPECT_EQ(CellReference(1048575, 16383), "XFD1048576");
}

}  // namespace
}  // namespace spreadsheet::xlsx
