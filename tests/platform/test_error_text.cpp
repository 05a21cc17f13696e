// The text of the last-resort error box: a full stop is added only after a
// character whose code comes after ".".

#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/platform/case_name.h"

namespace platform {
namespace {

struct ErrorTextCase {
  const char* what;
  std::string message;
  std::string box_text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.what; }

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBoxTextTest, AppendsFullStopOnlyAfterCodesAboveFullStop) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().box_text);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(
        // Letters and digits come after ".": a full stop is added.
        ErrorTextCase{"letter", "fehlt", "fehlt."}, ErrorTextCase{"digit", "Zeile 7", "Zeile 7."},
        ErrorTextCase{"slash", "Datei /ziel/m.xls", "Datei /ziel/m.xls."},  // "/" is 0x2F
        ErrorTextCase{"question mark", "Frage?", "Frage?."},                // "?" is 0x3F
        ErrorTextCase{"colon", "Wert:", "Wert:."},
        // "." itself and everything below it: unchanged.
        ErrorTextCase{"full stop", "fehlt.", "fehlt."},
        ErrorTextCase{"exclamation mark", "fehlt!", "fehlt!"}, ErrorTextCase{"hyphen", "a-", "a-"},
        ErrorTextCase{"comma", "a,", "a,"}, ErrorTextCase{"closing parenthesis", "(a)", "(a)"},
        ErrorTextCase{"blank", "fehlt ", "fehlt "},
        ErrorTextCase{"line break", "Zeile\n", "Zeile\n"}, ErrorTextCase{"empty", "", ""},
        // A last byte of a UTF-8 sequence (0x80 and above) counts as above ".",
        // not as a negative char.
        ErrorTextCase{"UTF-8 umlaut and sharp s", "Gr\xC3\xB6\xC3\x9F", "Gr\xC3\xB6\xC3\x9F."},
        ErrorTextCase{"UTF-8 sharp s", "Fu\xC3\x9F", "Fu\xC3\x9F."},
        ErrorTextCase{"byte FF", "\xFF", "\xFF."}),
    tabwerk::test::NameFromWhat{});

TEST(ErrorBoxText, KeepsEmbeddedNulAndAppendsAfterIt) {
  const std::string message("a\0b", 3);
  EXPECT_EQ(ErrorBoxText(message), std::string("a\0b.", 4));
}

}  // namespace
}  // namespace platform
