// The text of the last-resort error box: a full stop is added only after a
// character whose code comes after ".".

#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace platform {
namespace {

struct ErrorTextCase {
  std::string message;
  std::string box_text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.message);
}

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBoxTextTest, AppendsFullStopOnlyAfterCodesAboveFullStop) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().box_text);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(
        // Letters and digits come after ".": a full stop is added.
        ErrorTextCase{"fehlt", "fehlt."}, ErrorTextCase{"Zeile 7", "Zeile 7."},
        ErrorTextCase{"Datei /ziel/m.xls", "Datei /ziel/m.xls."},  // "/" is 0x2F
        ErrorTextCase{"Frage?", "Frage?."},                        // "?" is 0x3F
        ErrorTextCase{"Wert:", "Wert:."},
        // "." itself and everything below it: unchanged.
        ErrorTextCase{"fehlt.", "fehlt."}, ErrorTextCase{"fehlt!", "fehlt!"},
        ErrorTextCase{"a-", "a-"}, ErrorTextCase{"a,", "a,"}, ErrorTextCase{"(a)", "(a)"},
        ErrorTextCase{"fehlt ", "fehlt "}, ErrorTextCase{"Zeile\n", "Zeile\n"},
        ErrorTextCase{"", ""},
        // A last byte of a UTF-8 sequence (0x80 and above) counts as above ".",
        // not as a negative char.
        ErrorTextCase{"Gr\xC3\xB6\xC3\x9F", "Gr\xC3\xB6\xC3\x9F."},
        ErrorTextCase{"Fu\xC3\x9F", "Fu\xC3\x9F."}, ErrorTextCase{"\xFF", "\xFF."}),
    [](const ::testing::TestParamInfo<ErrorTextCase>& param) {
      return "Case" + std::to_string(param.index);
    });

TEST(ErrorBoxText, KeepsEmbeddedNulAndAppendsAfterIt) {
  const std::string message("a\0b", 3);
  EXPECT_EQ(ErrorBoxText(message), std::string("a\0b.", 4));
}

}  // namespace
}  // namespace platform
