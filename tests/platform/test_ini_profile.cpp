// The INI profile functions: what a read finds in a settings file, what a
// write changes in it (and what it leaves byte for byte), and writes that
// fail without harming the file. On Windows the same cases run against the
// system's own functions (ini_profile_windows.cpp), the file's text in the
// ANSI code page; where the system differs from the stand-in, the cases say
// so.

#include "platform/ini_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "tests/platform/case_name.h"
#include "tests/support/path_errors.h"
#include "tests/support/temp_dir.h"
#ifdef _WIN32
#include "platform/file_io.h"
#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "platform/windows_support.h"
#endif

namespace platform {
namespace {

using tabwerk::test::TempDir;

constexpr const char* kIni = "ZARN_Tabwerk.ini";
constexpr const char* kDefault = "/opt/tabwerk/";

// The cases give a file's text in UTF-8. The file holds it as the system
// keeps text: the bytes as they are, or on Windows in the ANSI code page,
// Windows-1252 under the German locale the tests are pinned to.
#ifdef _WIN32
std::string FileText(std::string_view utf8) { return Utf16ToWindows1252(Utf8ToUtf16(utf8)); }
std::string TextOfFile(std::string_view bytes) { return Utf16ToUtf8(Windows1252ToUtf16(bytes)); }
#else
std::string FileText(std::string_view utf8) { return std::string(utf8); }
std::string TextOfFile(std::string_view bytes) { return std::string(bytes); }
#endif

// Writes the file `name` of `dir` with `text` and returns its path.
std::string WriteIni(const TempDir& dir, std::string_view text, std::string_view name = kIni) {
  return dir.Write(name, FileText(text));
}

// The text of the file at `path`.
std::string ReadIni(const std::string& path) {
  return TextOfFile(tabwerk::test::ReadFileBytes(path));
}

#ifdef _WIN32
// Every key of every section with its value, in their order, as the
// system reads the file at `path`.
std::string Meaning(const std::string& path) {
  constexpr DWORD kRoom = 1 << 16;
  const std::wstring file = windows::Wide(path);
  std::wstring sections(kRoom, L'\0');
  sections.resize(GetPrivateProfileSectionNamesW(sections.data(), kRoom, file.c_str()));
  std::string meaning;
  for (const wchar_t* section = sections.c_str(); *section != L'\0';
       section += std::wcslen(section) + 1) {
    std::wstring keys(kRoom, L'\0');
    keys.resize(GetPrivateProfileStringW(section, nullptr, L"", keys.data(), kRoom, file.c_str()));
    for (const wchar_t* key = keys.c_str(); *key != L'\0'; key += std::wcslen(key) + 1) {
      std::wstring value(kRoom, L'\0');
      value.resize(GetPrivateProfileStringW(section, key, L"", value.data(), kRoom, file.c_str()));
      meaning += "[" + windows::Narrow(section) + "] " + windows::Narrow(key) + "=" +
                 windows::Narrow(value) + "\n";
    }
  }
  return meaning;
}
#endif

// Checks that the file at `path` holds `expected`, byte for byte. The
// system's functions on Windows lay a file out in their own way (Wine's
// write the whole file anew: CR LF, no blank lines, no blanks around "=");
// there the file must read as `expected` reads: the same keys with the same
// values in the same order.
void ExpectFileHolds(const std::string& path, const std::string& expected) {
#ifdef _WIN32
  const TempDir elsewhere;
  EXPECT_EQ(Meaning(path), Meaning(WriteIni(elsewhere, expected)));
#else
  EXPECT_EQ(ReadIni(path), expected);
#endif
}

// Reads as the settings do, through a buffer of kProfileStringBufferSize
// bytes, and checks the length and the closing NUL on the way.
std::string Read(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view default_value = kDefault) {
  std::array<char, kProfileStringBufferSize> buffer;
  // The filler makes the NUL check below mean something: in a zeroed buffer, buffer[length] would
  // be '\0' even if the function had not written it.
  buffer.fill('#');
  const std::size_t length = GetPrivateProfileStringA(section, key, default_value, buffer, file);
  // The returned length leaves out the closing NUL, so it can reach the buffer size minus one at
  // most.
  EXPECT_LT(length, buffer.size());
  EXPECT_EQ(buffer[length], '\0');
  // Built from the returned length and not up to the first NUL, so a wrong length or a stray NUL
  // inside the value shows up in the caller's comparison.
  return std::string(buffer.data(), length);
}

// ---------------------------------------------------------------- reading

struct ReadCase {
  // Label of the case, printed by PrintTo and handed to NameFromWhat. GoogleTest needs distinct
  // test names within one suite, so two cases should not share a label.
  const char* what;
  // Exact bytes of the file, including its line ends and any byte order mark.
  std::string contents;
  const char* key;  // looked up in section "Allgemein"
  // kDefault here means the key must count as missing; "" means the key was found with an empty
  // value. The two must not be confused when adding cases.
  std::string value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// struct. Without it, a failing case would be printed as raw bytes. The other case structs below
// follow the same pattern.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// Adds nothing to the base class; it only ties the parameter type to the suite name, which TEST_P
// and INSTANTIATE_TEST_SUITE_P must both use.
class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueOrGivesTheDefault) {
  const TempDir dir;
  const std::string file = WriteIni(dir, GetParam().contents);
  EXPECT_EQ(Read(file, "Allgemein", GetParam().key), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniRead,
    ::testing::Values(
        ReadCase{"as the program writes it", "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n",
                 "DatenZiel", "/z"},
        // Key names match without regard to case: the source directory is
        // written as DatenQuelle and looked up as Datenquelle.
        ReadCase{"key written DatenQuelle looked up Datenquelle", "[Allgemein]\nDatenQuelle=/q\n",
                 "Datenquelle", "/q"},
        ReadCase{"key in lower case", "[Allgemein]\ndatenquelle=/q\n", "Datenquelle", "/q"},
        ReadCase{"key in upper case", "[Allgemein]\nDATENZIEL=/z\n", "DatenZiel", "/z"},
        ReadCase{"section line in upper case", "[ALLGEMEIN]\nDatenZiel=/z\n", "DatenZiel", "/z"},
        ReadCase{"section line in lower case", "[allgemein]\nDatenZiel=/z\n", "DatenZiel", "/z"},
        ReadCase{"blanks around the section name and line", "  [ Allgemein ]\t\nDatenZiel=/z\n",
                 "DatenZiel", "/z"},
        ReadCase{"text after the section's bracket", "[Allgemein] ; Pfade\nDatenZiel=/z\n",
                 "DatenZiel", "/z"},
        // Only A to Z have a case; other letters must match exactly. Wine's
        // functions agree on Windows-1252's "Ü"; a real Windows may compare
        // the case of every letter.
        ReadCase{"UTF-8 letters of another case do not match",
                 "[Allgemein]\n\xC3\x9C"
                 "ber=/z\n",
                 "\xC3\xBC"
                 "ber",
                 kDefault},
        // Blanks and quotation marks around the value.
        ReadCase{"blanks around key and value", "[Allgemein]\n  DatenZiel \t=  /z  \t\n",
                 "DatenZiel", "/z"},
        ReadCase{"blanks inside the value stay", "[Allgemein]\nDatenZiel= /mess daten/ \n",
                 "DatenZiel", "/mess daten/"},
        ReadCase{"double quotes", "[Allgemein]\nDatenZiel=\"/mess daten\"\n", "DatenZiel",
                 "/mess daten"},
        ReadCase{"single quotes", "[Allgemein]\nDatenZiel='/z'\n", "DatenZiel", "/z"},
        ReadCase{"blanks outside the quotes go, inside they stay",
                 "[Allgemein]\nDatenZiel=  \" /z \"  \n", "DatenZiel", " /z "},
        ReadCase{"only one pair of quotes", "[Allgemein]\nDatenZiel=\"\"/z\"\"\n", "DatenZiel",
                 "\"/z\""},
        ReadCase{"an opening quote alone stays", "[Allgemein]\nDatenZiel=\"/z\n", "DatenZiel",
                 "\"/z"},
        ReadCase{"quotes of two kinds stay", "[Allgemein]\nDatenZiel=\"/z'\n", "DatenZiel",
                 "\"/z'"},
        ReadCase{"a lone quote stays", "[Allgemein]\nDatenZiel=\"\n", "DatenZiel", "\""},
        ReadCase{"two quotes give an empty value", "[Allgemein]\nDatenZiel=\"\"\n", "DatenZiel",
                 ""},
        ReadCase{"a later = and ; belong to the value", "[Allgemein]\nDatenZiel=/a=b ; c\n",
                 "DatenZiel", "/a=b ; c"},
        // An empty value is a value: the default is only for a missing key.
        ReadCase{"empty value", "[Allgemein]\nDatenZiel=\n", "DatenZiel", ""},
        ReadCase{"value of blanks only", "[Allgemein]\nDatenZiel=  \t\n", "DatenZiel", ""},
        ReadCase{"empty value at the end of the file", "[Allgemein]\nDatenZiel=", "DatenZiel", ""},
        // Missing pieces.
        ReadCase{"empty file", "", "DatenZiel", kDefault},
        ReadCase{"section missing", "[Andere]\nDatenZiel=/z\n", "DatenZiel", kDefault},
        ReadCase{"key missing", "[Allgemein]\nDatenQuelle=/q\n", "DatenZiel", kDefault},
        ReadCase{"key only in the next section", "[Allgemein]\n[Andere]\nDatenZiel=/z\n",
                 "DatenZiel", kDefault},
        ReadCase{"key only before the first section", "DatenZiel=/z\n[Allgemein]\n", "DatenZiel",
                 kDefault},
        ReadCase{"key only in a comment", "[Allgemein]\n;DatenZiel=/z\n  ; DatenZiel=/y\n",
                 "DatenZiel", kDefault},
        ReadCase{"key name without =", "[Allgemein]\nDatenZiel\n", "DatenZiel", kDefault},
        ReadCase{"section name without ]", "[Allgemein\nDatenZiel=/z\n", "DatenZiel", kDefault},
        // The first of several wins.
        ReadCase{"key twice", "[Allgemein]\nDatenZiel=/erst\ndatenziel=/dann\n", "DatenZiel",
                 "/erst"},
        ReadCase{"section twice", "[Allgemein]\nDatenZiel=/erst\n[ALLGEMEIN]\nDatenZiel=/dann\n",
                 "DatenZiel", "/erst"},
        ReadCase{"key only in the second of two sections",
                 "[Allgemein]\nDatenQuelle=/q\n[Allgemein]\nDatenZiel=/z\n", "DatenZiel", kDefault},
        // Line ends.
        ReadCase{"CR LF line ends", "[Allgemein]\r\nDatenZiel=/z\r\nDatenQuelle=/q\r\n",
                 "DatenZiel", "/z"},
        ReadCase{"last line without line end", "[Allgemein]\nDatenZiel=/z", "DatenZiel", "/z"},
        ReadCase{"UTF-8 bytes in the value",
                 "[Allgemein]\nDatenZiel=/Messungen/Gr\xC3\xB6\xC3\x9F"
                 "e\n",
                 "DatenZiel",
                 "/Messungen/Gr\xC3\xB6\xC3\x9F"
                 "e"}),
    tabwerk::test::NameFromWhat{});

// A UTF-8 byte order mark, which the system's own files (UTF-8 here) may
// begin with. Windows's files are ANSI text, and its functions know no such
// mark: before a first section on line 1 it leaves that section unreadable
// (Wine's functions take the file as UTF-8 then, and write UTF-8 into it).
// The settings file never has one, as the A forms never write one.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(ByteOrderMark, IniRead,
                         ::testing::Values(ReadCase{"UTF-8 byte order mark before the section line",
                                                    "\xEF\xBB\xBF[Allgemein]\r\nDatenZiel=/z\r\n",
                                                    "DatenZiel", "/z"}),
                         tabwerk::test::NameFromWhat{});
#endif

// The file is not created here, so the default itself comes back. Unlike a value from a file, it
// keeps its leading blank: " /opt/mess daten/ \t" loses just the final blank and tab.
TEST(IniReadDefault, LosesItsTrailingBlanksOnly) {
  const TempDir dir;
  EXPECT_EQ(Read(dir.File(kIni), "Allgemein", "DatenZiel", " /opt/mess daten/ \t"),
            " /opt/mess daten/");
  // An empty default is passed on as an empty result of length 0.
  EXPECT_EQ(Read(dir.File(kIni), "Allgemein", "DatenZiel", ""), "");
}

// A file that cannot be read is a missing file: the default, no error.
TEST(IniReadDefault, ForAFileThatCannotBeRead) {
  const TempDir dir;
  const std::string regular = dir.Write("datei", "[Allgemein]\nDatenZiel=/z\n");
  std::filesystem::create_directory(dir.File("ordner.ini"));

  EXPECT_EQ(Read(dir.File("fehlt/" + std::string(kIni)), "Allgemein", "DatenZiel"), kDefault);
  EXPECT_EQ(Read(regular + "/" + kIni, "Allgemein", "DatenZiel"), kDefault);
  EXPECT_EQ(Read(dir.File("ordner.ini"), "Allgemein", "DatenZiel"), kDefault);
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0666), 0);
  EXPECT_EQ(Read(dir.File("fifo.ini"), "Allgemein", "DatenZiel"), kDefault)
      << "and without waiting for a writer";
#endif
}

// ---------------------------------------------------------------- the cut

// Digits that repeat every ten characters, so a cut in the wrong place shows.
std::string Digits(std::size_t length) {
  std::string text;
  // Digits(12) gives "012345678901". A shorter result is a prefix of a longer one, so Digits(2047)
  // is exactly what must remain of Digits(3000); its last character, at index 2046, is '6'. A cut
  // starting one character late would begin with '1'.
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

struct CutCase {
  const char* what;
  std::string value_line;  // after "DatenZiel="
  // Also bounded by the buffer that Read uses, hence no expectation is longer than 2047
  // characters.
  std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

class IniReadCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(IniReadCut, KeepsTheFirst2047Characters) {
  const TempDir dir;
  const std::string file =
      WriteIni(dir, "[Allgemein]\r\nDatenZiel=" + GetParam().value_line + "\r\nX=1\r\n");
  EXPECT_EQ(Read(file, "Allgemein", "DatenZiel"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, IniReadCut,
                         ::testing::Values(CutCase{"2046 characters", Digits(2046), Digits(2046)},
                                           CutCase{"2047 characters", Digits(2047), Digits(2047)},
                                           CutCase{"2048 characters", Digits(2048), Digits(2047)},
                                           CutCase{"3000 characters", Digits(3000), Digits(2047)},
                                           // Blanks and quotes go first, then the rest is cut.
                                           CutCase{"3000 characters in quotes and blanks",
                                                   "   \"" + Digits(3000) + "\"  ", Digits(2047)}),
                         tabwerk::test::NameFromWhat{});

// The quotes do not count against the buffer. Windows's documentation says
// nothing of it; Wine's functions cut the value with its quotes (2046
// digits come back), and only a real Windows can tell which is its rule.
// The settings' values stay far below the buffer.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(QuotedLength, IniReadCut,
                         ::testing::Values(CutCase{"2047 characters in quotes",
                                                   "\"" + Digits(2047) + "\"", Digits(2047)}),
                         tabwerk::test::NameFromWhat{});
#endif

TEST(IniReadCut, SmallerBuffersTakeOneCharacterLessThanTheirSize) {
  const TempDir dir;
  const std::string file = WriteIni(dir, "[Allgemein]\nDatenZiel=/messdaten\n");
  std::array<char, 5> five{};
  EXPECT_EQ(GetPrivateProfileStringA("Allgemein", "DatenZiel", "", five, file), 4u);
  EXPECT_EQ(std::string(five.data()), "/mes");
  EXPECT_EQ(GetPrivateProfileStringA("Allgemein", "Fehlt", "/standard", five, file), 4u)
      << "the default is cut the same way";
  EXPECT_EQ(std::string(five.data()), "/sta");

  std::array<char, 1> one{'#'};
  EXPECT_EQ(GetPrivateProfileStringA("Allgemein", "DatenZiel", "", one, file), 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(GetPrivateProfileStringA("Allgemein", "DatenZiel", "", std::span<char>(), file), 0u);
}

// ---------------------------------------------------------------- writing

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // none: no file
  const char* key;                    // written in section "Allgemein"
  const char* value;
  // The complete file, not just the changed line, so a change to any other byte fails the case.
  std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust) {
  const WriteCase& c = GetParam();
  const TempDir dir;
  const std::string file = c.before ? WriteIni(dir, *c.before) : dir.File(kIni);
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", c.key, c.value, file))
      << std::strerror(errno);
  ExpectFileHolds(file, c.after);
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\n") << "no temporary left behind";
  EXPECT_EQ(Read(file, "Allgemein", c.key), c.value) << "reads back as written";
  EXPECT_NE(tabwerk::test::ReadFileBytes(file).find(FileText(c.value)), std::string::npos)
      << "the value stands in the file in the file's encoding";
}

// A file of the user's with everything that must survive a save.
const std::string kUserFile =
    "; Einstellungen von Hand ergaenzt\r\n"
    "Frei=vor jedem Abschnitt\r\n"
    "\r\n"
    "[Fenster]\r\n"
    "Breite = 800 \r\n"
    "DatenZiel=/nicht/hier\r\n"
    "\r\n"
    "[allgemein]\r\n"
    "  datenquelle = \"/alt/quelle\"  \r\n"
    "; DatenZiel=/auskommentiert\r\n"
    "Sprache=de\r\n"
    "\r\n"
    "; zu [Letzter]\r\n"
    "[Letzter]\r\n"
    "Wert=1";

INSTANTIATE_TEST_SUITE_P(
    Files, IniWrite,
    ::testing::Values(
        WriteCase{"no file: created with the section", std::nullopt, "DatenQuelle", "/q",
                  "[Allgemein]\nDatenQuelle=/q\n"},
        WriteCase{"empty file", "", "DatenZiel", "/z", "[Allgemein]\nDatenZiel=/z\n"},
        // In place: up to the "=" the line stays, its value and nothing else changes.
        WriteCase{"key in another case replaced in place, keeping its letters and spacing",
                  kUserFile, "DatenQuelle", "/neu/quelle",
                  "; Einstellungen von Hand ergaenzt\r\n"
                  "Frei=vor jedem Abschnitt\r\n"
                  "\r\n"
                  "[Fenster]\r\n"
                  "Breite = 800 \r\n"
                  "DatenZiel=/nicht/hier\r\n"
                  "\r\n"
                  "[allgemein]\r\n"
                  "  datenquelle =/neu/quelle\r\n"
                  "; DatenZiel=/auskommentiert\r\n"
                  "Sprache=de\r\n"
                  "\r\n"
                  "; zu [Letzter]\r\n"
                  "[Letzter]\r\n"
                  "Wert=1"},
        // A new key after the section's last value, before the blank line
        // and the comment that lead to the next section; CR LF as the file.
        WriteCase{"new key at the end of its section", kUserFile, "DatenZiel", "/neu/ziel",
                  "; Einstellungen von Hand ergaenzt\r\n"
                  "Frei=vor jedem Abschnitt\r\n"
                  "\r\n"
                  "[Fenster]\r\n"
                  "Breite = 800 \r\n"
                  "DatenZiel=/nicht/hier\r\n"
                  "\r\n"
                  "[allgemein]\r\n"
                  "  datenquelle = \"/alt/quelle\"  \r\n"
                  "; DatenZiel=/auskommentiert\r\n"
                  "Sprache=de\r\n"
                  "DatenZiel=/neu/ziel\r\n"
                  "\r\n"
                  "; zu [Letzter]\r\n"
                  "[Letzter]\r\n"
                  "Wert=1"},
        WriteCase{"new section at the end, after the last line gets its line end",
                  "[Andere]\r\nWert=1", "DatenZiel", "/z",
                  "[Andere]\r\nWert=1\r\n[Allgemein]\r\nDatenZiel=/z\r\n"},
        WriteCase{"new section after lines outside any section", "Frei=1\n; Kommentar\n",
                  "DatenZiel", "/z", "Frei=1\n; Kommentar\n[Allgemein]\nDatenZiel=/z\n"},
        WriteCase{"section line in upper case", "[ALLGEMEIN]\nDatenQuelle=/q\n", "DatenZiel", "/z",
                  "[ALLGEMEIN]\nDatenQuelle=/q\nDatenZiel=/z\n"},
        WriteCase{"section line alone", "[Allgemein]", "DatenZiel", "/z",
                  "[Allgemein]\nDatenZiel=/z\n"},
        WriteCase{"new key at the end of the last section without line end",
                  "[Allgemein]\nDatenQuelle=/q", "DatenZiel", "/z",
                  "[Allgemein]\nDatenQuelle=/q\nDatenZiel=/z\n"},
        WriteCase{"replacing in the last line keeps it without line end",
                  "[Allgemein]\r\nDatenZiel=/alt", "DatenZiel", "/neu",
                  "[Allgemein]\r\nDatenZiel=/neu"},
        WriteCase{"a line without = counts as the section's content",
                  "[Allgemein]\nirgendwas\n\n[B]\n", "DatenZiel", "/z",
                  "[Allgemein]\nirgendwas\nDatenZiel=/z\n\n[B]\n"},
        WriteCase{"the key before any section is another key", "DatenZiel=/frei\n[Allgemein]\n",
                  "DatenZiel", "/z", "DatenZiel=/frei\n[Allgemein]\nDatenZiel=/z\n"},
        // The first of several is written, the others stay.
        WriteCase{"key twice", "[Allgemein]\nDatenZiel=/a\nDATENZIEL=/b\n", "DatenZiel", "/z",
                  "[Allgemein]\nDatenZiel=/z\nDATENZIEL=/b\n"},
        WriteCase{"section twice", "[Allgemein]\nX=1\n[allgemein]\nDatenZiel=/b\n", "DatenZiel",
                  "/z", "[Allgemein]\nX=1\nDatenZiel=/z\n[allgemein]\nDatenZiel=/b\n"},
        // Line ends: the file's first one decides.
        WriteCase{"LF first, CR LF later", "[Allgemein]\nX=1\r\n", "DatenZiel", "/z",
                  "[Allgemein]\nX=1\r\nDatenZiel=/z\n"},
        WriteCase{"CR LF first, LF later", "[Andere]\r\nX=1\n", "DatenZiel", "/z",
                  "[Andere]\r\nX=1\n[Allgemein]\r\nDatenZiel=/z\r\n"},
        // Values as they are: no quotes added, no escapes.
        WriteCase{"empty value", "[Allgemein]\nDatenZiel=/alt\n", "DatenZiel", "",
                  "[Allgemein]\nDatenZiel=\n"},
        WriteCase{"value with blanks, = and ;", std::nullopt, "DatenZiel", "/mess daten/a=b;c",
                  "[Allgemein]\nDatenZiel=/mess daten/a=b;c\n"},
        WriteCase{"value with UTF-8 bytes", std::nullopt, "DatenZiel",
                  "/Messungen/Gr\xC3\xB6\xC3\x9F"
                  "e",
                  "[Allgemein]\nDatenZiel=/Messungen/Gr\xC3\xB6\xC3\x9F"
                  "e\n"}),
    tabwerk::test::NameFromWhat{});

// The byte order mark stays in front and is no line of its own (see
// ByteOrderMark above for Windows).
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    ByteOrderMark, IniWrite,
    ::testing::Values(WriteCase{"byte order mark only", "\xEF\xBB\xBF", "DatenZiel", "/z",
                                "\xEF\xBB\xBF[Allgemein]\nDatenZiel=/z\n"},
                      WriteCase{"byte order mark before the section",
                                "\xEF\xBB\xBF[Allgemein]\r\nX=1\r\n", "DatenZiel", "/z",
                                "\xEF\xBB\xBF[Allgemein]\r\nX=1\r\nDatenZiel=/z\r\n"}),
    tabwerk::test::NameFromWhat{});
#endif

// The settings' own round: read both directories, write them back in order.
TEST(IniSettingsFile, NoFileGivesDefaultsThenBothKeysInOrder) {
  const TempDir dir;
  const std::string file = dir.File(kIni);
  EXPECT_EQ(Read(file, "Allgemein", "Datenquelle"), kDefault);
  EXPECT_EQ(Read(file, "Allgemein", "DatenZiel"), kDefault);
  EXPECT_EQ(dir.Listing(), "") << "reading creates nothing";

  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenQuelle", kDefault, file));
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenZiel", kDefault, file));
  ExpectFileHolds(file,
                  "[Allgemein]\n"
                  "DatenQuelle=/opt/tabwerk/\n"
                  "DatenZiel=/opt/tabwerk/\n");
}

TEST(IniSettingsFile, KeysInAnyCaseReadThenReplacedInPlace) {
  const TempDir dir;
  const std::string file = WriteIni(dir,
                                    "[ALLGEMEIN]\r\n"
                                    "DATENZIEL = '/alt/ziel'\r\n"
                                    "datenquelle=\"/alt/quelle\"\r\n"
                                    "[Andere]\r\n"
                                    "DatenZiel=/fremd\r\n");
  EXPECT_EQ(Read(file, "Allgemein", "Datenquelle"), "/alt/quelle");
  EXPECT_EQ(Read(file, "Allgemein", "DatenZiel"), "/alt/ziel");

  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenQuelle", "/neu/quelle", file));
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu/ziel", file));
  ExpectFileHolds(file,
                  "[ALLGEMEIN]\r\n"
                  "DATENZIEL =/neu/ziel\r\n"
                  "datenquelle=/neu/quelle\r\n"
                  "[Andere]\r\n"
                  "DatenZiel=/fremd\r\n");
}

// Modes, the umask and symbolic links are POSIX's.
#ifndef _WIN32
TEST(IniWriteFile, KeepsThePermissionsOfTheFileItReplaces) {
  const TempDir dir;
  const std::string file = WriteIni(dir, "[Allgemein]\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "/z", file));
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(IniWriteFile, CreatesANewFileWithTheUmasksPermissions) {
  const TempDir dir;
  const std::string file = dir.File(kIni);
  // The umask belongs to the whole process. It is put back before the assertion, because a failing
  // ASSERT_TRUE returns at once and would leave the mask set for later tests; the result waits in
  // `written` until then.
  const mode_t old_mask = ::umask(027);
  const bool written = WritePrivateProfileStringA("Allgemein", "DatenZiel", "/z", file);
  ::umask(old_mask);
  ASSERT_TRUE(written);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // 0666 without the bits of 027 gives 0640: the group loses write permission and others lose
  // everything.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(IniWriteFile, WritesThroughASymbolicLink) {
  const TempDir dir;
  std::filesystem::create_directory(dir.File("echt"));
  const std::string target = dir.Write("echt/tabwerk.ini", "[Allgemein]\nDatenZiel=/alt\n");
  std::filesystem::create_symlink("echt/tabwerk.ini", dir.File(kIni));
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", dir.File(kIni)));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File(kIni)));
  EXPECT_EQ(ReadIni(target), "[Allgemein]\nDatenZiel=/neu\n");
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\necht\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("echt")), {}), 1)
      << "no temporary beside the file";
}
#endif

// ---------------------------------------------------------------- refused writes

const std::string kOldFile = "[Andere]\nWert=1\n[Allgemein]\nDatenZiel=/alt\n";

// The setup is a function because the folder exists only while a test runs, whereas the cases are
// built beforehand. It returns the path to write, which need not be the file it created.
struct RefusalCase {
  const char* what;
  // Prepares `dir` and returns the settings path to write.
  std::function<std::string(const TempDir& dir)> prepare;
  const char* section;
  const char* key;
  const char* value;
  // Tells refusals apart: bad arguments give EINVAL, path problems the error for their kind.
  int error;            // errno after the write
  const char* listing;  // the folder afterwards
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

std::string OldFile(const TempDir& dir) { return WriteIni(dir, kOldFile); }

class IniWriteRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(IniWriteRefused, ReportsWhyAndLeavesEverythingAsItWas) {
  const RefusalCase& c = GetParam();
  const TempDir dir;
  const std::string file = c.prepare(dir);
  errno = 0;
  EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file));
  EXPECT_EQ(errno, c.error) << std::strerror(errno);
  EXPECT_EQ(dir.Listing(), c.listing);
  if (std::filesystem::is_regular_file(dir.File(kIni))) {
    EXPECT_EQ(ReadIni(dir.File(kIni)), kOldFile);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, IniWriteRefused,
    ::testing::Values(
        RefusalCase{"path through a regular file",
                    [](const TempDir& dir) { return dir.Write("datei", "x") + "/" + kIni; },
                    "Allgemein", "DatenZiel", "/z", tabwerk::test::kPathThroughAFileError,
                    "datei\n"},
        RefusalCase{"missing folder", [](const TempDir& dir) { return dir.File("fehlt/x.ini"); },
                    "Allgemein", "DatenZiel", "/z", ENOENT, ""},
        RefusalCase{"directory in the file's place",
                    [](const TempDir& dir) {
                      std::filesystem::create_directory(dir.File(kIni));
                      return dir.File(kIni);
                    },
                    "Allgemein", "DatenZiel", "/z", EISDIR, "ZARN_Tabwerk.ini\n"},
        // Lines that would not read back as written.
        RefusalCase{"line feed in the value", OldFile, "Allgemein", "DatenZiel", "/a\n[X]", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"carriage return in the value", OldFile, "Allgemein", "DatenZiel", "/a\r/b",
                    EINVAL, "ZARN_Tabwerk.ini\n"},
        RefusalCase{"line feed in the key", OldFile, "Allgemein", "Daten\nZiel", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"= in the key", OldFile, "Allgemein", "Daten=Ziel", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"key that starts a comment", OldFile, "Allgemein", " ;DatenZiel", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"key that starts a section", OldFile, "Allgemein", "[DatenZiel]", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"] in the section", OldFile, "Allge]mein", "DatenZiel", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"line feed in the section", OldFile, "Allge\nmein", "DatenZiel", "/z", EINVAL,
                    "ZARN_Tabwerk.ini\n"},
        RefusalCase{"refused arguments create no file",
                    [](const TempDir& dir) { return dir.File(kIni); }, "Allgemein", "DatenZiel",
                    "/a\n", EINVAL, ""}),
    tabwerk::test::NameFromWhat{});

#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(Fifo, IniWriteRefused,
                         ::testing::Values(RefusalCase{"FIFO in the file's place",
                                                       [](const TempDir& dir) {
                                                         ::mkfifo(dir.File(kIni).c_str(), 0666);
                                                         return dir.File(kIni);
                                                       },
                                                       "Allgemein", "DatenZiel", "/z", EINVAL,
                                                       "ZARN_Tabwerk.ini\n"}),
                         tabwerk::test::NameFromWhat{});
#endif

#ifdef _WIN32
// ---------------------------------------------------------------- Windows

// The cases' texts are Windows-1252 in the file (FileText above).
TEST(IniWindows, TheAnsiCodePageIsWindows1252) {
  EXPECT_EQ(GetACP(), 1252u) << "the German locale the tests are pinned to gives it";
}

// The settings file as the earlier program wrote it through the A forms: a
// new file and the keys added to it, byte for byte, in the ANSI code page.
TEST(IniWindows, WritesTheBytesTheAFormsWrite) {
  const TempDir dir;
  const std::string ours = dir.File("unsere.ini");
  const std::string theirs = dir.File("a-form.ini");
  const std::string value =
      "C:\\Messungen\\Gr\xC3\xB6\xC3\x9F"
      "e 5 \xE2\x82\xAC";  // "Größe 5 €"
  for (const char* key : {"DatenQuelle", "DatenZiel", "DatenQuelle"}) {
    ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", key, value, ours)) << std::strerror(errno);
    ASSERT_TRUE(
        ::WritePrivateProfileStringA("Allgemein", key, FileText(value).c_str(), theirs.c_str()));
  }
  EXPECT_EQ(tabwerk::test::ReadFileBytes(ours), tabwerk::test::ReadFileBytes(theirs));
  EXPECT_EQ(tabwerk::test::ReadFileBytes(ours),
            "[Allgemein]\r\n"
            "DatenQuelle=C:\\Messungen\\Gr\xF6\xDF"
            "e 5 \x80\r\n"
            "DatenZiel=C:\\Messungen\\Gr\xF6\xDF"
            "e 5 \x80\r\n");
}

// A program folder whose name the ANSI code page cannot hold: the settings
// file in it is written and read by its own name.
TEST(IniWindows, FindsTheFileInAFolderOutsideTheAnsiCodePage) {
  const TempDir dir;
  const std::string folder = dir.path().string() +
                             "\\Messdaten \xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0";  // "Łódź Проба"
  ASSERT_TRUE(CreateDirectoryW(windows::Wide(folder).c_str(), nullptr));
  const std::string file = folder + "\\" + kIni;
  EXPECT_EQ(Read(file, "Allgemein", "DatenZiel"), kDefault);
  ASSERT_TRUE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "C:\\Ziel", file))
      << std::strerror(errno);
  EXPECT_NE(GetFileAttributesW(windows::Wide(file).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Read(file, "Allgemein", "DatenZiel"), "C:\\Ziel");
}

struct OutsideCase {
  const char* what;
  const char* section;
  const char* key;
  const char* value;
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.what; }

class IniWindowsOutsideTheCodePage : public ::testing::TestWithParam<OutsideCase> {};

// Text that the ANSI code page cannot hold is refused (EILSEQ), never
// written as "?" or a look-alike, which the system's functions would do;
// the file stays as it was, and no file is made.
TEST_P(IniWindowsOutsideTheCodePage, IsRefusedAndChangesNothing) {
  const OutsideCase& c = GetParam();
  const TempDir dir;
  const std::string file = WriteIni(dir, kOldFile);
  errno = 0;
  EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file));
  EXPECT_EQ(errno, EILSEQ) << std::strerror(errno);
  EXPECT_EQ(ReadIni(file), kOldFile);
  errno = 0;
  EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, dir.File("neu.ini")));
  EXPECT_EQ(errno, EILSEQ) << std::strerror(errno);
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IniWindowsOutsideTheCodePage,
    ::testing::Values(
        // The system's best fit would write "a".
        OutsideCase{"a letter with a best fit", "Allgemein", "DatenZiel", "C:\\M\xC4\x81"},
        OutsideCase{"letters without one", "Allgemein", "DatenZiel",
                    "C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0"},
        OutsideCase{"a character beyond UTF-16's first plane", "Allgemein", "DatenZiel",
                    "C:\\\xF0\x9F\x93\x88"},
        OutsideCase{"in the key", "Allgemein", "Ziel\xC5\x81", "C:\\Ziel"},
        OutsideCase{"in the section", "Allgemein\xC5\x81", "DatenZiel", "C:\\Ziel"}),
    tabwerk::test::NameFromWhat{});

// A read-only file, and one that another program holds open without
// sharing it, are not written and stay as they were.
TEST(IniWindows, ReadOnlyOrHeldOpenFileIsRefused) {
  const TempDir dir;
  const std::string file = WriteIni(dir, kOldFile);
  const std::wstring wide_file = windows::Wide(file);
  ASSERT_TRUE(SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_READONLY));
  errno = 0;
  EXPECT_FALSE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", file));
  EXPECT_EQ(errno, EACCES) << std::strerror(errno);
  ASSERT_TRUE(SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadIni(file), kOldFile);

  const HANDLE held = CreateFileW(wide_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  errno = 0;
  EXPECT_FALSE(WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", file));
  EXPECT_EQ(errno, kErrorHeldOpen) << std::strerror(errno);
  CloseHandle(held);
  EXPECT_EQ(ReadIni(file), kOldFile);
}
#endif  // _WIN32

// Child processes, file size limits, signals and other users: POSIX's.
#ifndef _WIN32
// Writes in a child process prepared by `prepare` and returns its wait
// status; the child exits with 0 when the write was refused with `error`,
// 1 when it succeeded, 2 when it failed with another error.
int StatusOfChild(const std::function<void()>& prepare, const std::string& file, int error) {
  const pid_t child = ::fork();
  if (child == 0) {
    prepare();
    const bool written = WritePrivateProfileStringA("Allgemein", "DatenZiel", "/neu", file);
    ::_exit(written ? 1 : errno == error ? 0 : 2);
  }
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return status;
}

// A file larger than the limit, so that the limit strikes in the middle of
// writing the new contents.
const std::string kLargeFile =
    "[Andere]\nGross=" + Digits(20000) + "\n[Allgemein]\nDatenZiel=/alt\n";

// Meant for the child only: the limits hold for the whole process, and with the hard limit lowered
// too, an unprivileged process cannot raise them again.
void LimitFileSize() {
  // The default action of SIGXFSZ dumps core. A limit of 0 suppresses that, so no core file can
  // turn up.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // 8192 bytes is well below the more than 20000 of kLargeFile, so the writer gets part of the
  // contents out before it is stopped.
  const rlimit file_size{8192, 8192};
  if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(3);
}

// With SIGXFSZ ignored the limit makes write() fail with EFBIG.
TEST(IniWriteInterrupted, FileSizeLimitIsReportedAsEfbig) {
  const TempDir dir;
  const std::string file = WriteIni(dir, kLargeFile);
  const int status = StatusOfChild(
      [] {
        ::signal(SIGXFSZ, SIG_IGN);
        LimitFileSize();
      },
      file, EFBIG);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway, 2: another error, 3: no limit";
  EXPECT_EQ(ReadIni(file), kLargeFile);
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\n");
}

// With SIGXFSZ at its default the limit kills the writer in the middle:
// the old file stays, and no temporary is left behind. That needs unnamed
// files (O_TMPFILE), which some filesystems lack.
TEST(IniWriteInterrupted, WriterKilledInTheMiddleLeavesTheOldFileOnly) {
  const TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (probe < 0) GTEST_SKIP() << "no unnamed files in this folder: " << std::strerror(errno);
  ::close(probe);
  const std::string file = WriteIni(dir, kLargeFile);
  const int status = StatusOfChild(LimitFileSize, file, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadIni(file), kLargeFile);
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\n");
}

// A file the writer may not write is refused even where its folder would let
// a new file take its place. Root may write any file, so a root test run
// makes the attempt as an unprivileged user.
TEST(IniWriteRefusedFile, ReadOnlyFileInAWritableFolder) {
  const TempDir dir;
  const std::string file = WriteIni(dir, kOldFile);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const int status = StatusOfChild(
      [] {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
      },
      file, EACCES);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written anyway, 2: another error, 3: no user change";
  EXPECT_EQ(ReadIni(file), kOldFile);
  EXPECT_EQ(dir.Listing(), std::string(kIni) + "\n");
}

#endif  // _WIN32

}  // namespace
}  // namespace platform
