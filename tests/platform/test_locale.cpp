// Locale ids: POSIX locale names mapped to Windows locale ids, and the user
// default taken from the environment.

#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/platform/case_name.h"

namespace platform {
namespace {

struct NameCase {
  const char* name;
  Lcid lcid;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

// Names a row after its locale name: "de_AT.UTF-8" gives "DeATUTF8".
std::string LocaleName(const ::testing::TestParamInfo<NameCase>& param) {
  const std::string name = tabwerk::test::CaseName(param.param.name);
  return name.empty() ? "EmptyName" : name;
}

class LcidFromLocaleNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LcidFromLocaleNameTest, MapsLanguageAndTerritory) {
  EXPECT_EQ(LcidFromLocaleName(GetParam().name), GetParam().lcid) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Known, LcidFromLocaleNameTest,
    ::testing::Values(NameCase{"de_DE.UTF-8", 0x0407}, NameCase{"de_DE", 0x0407},
                      NameCase{"de_AT.UTF-8", 0x0C07}, NameCase{"de_AT", 0x0C07},
                      NameCase{"de_CH.UTF-8", 0x0807}, NameCase{"en_US.UTF-8", 0x0409},
                      NameCase{"en_GB.UTF-8", 0x0809}, NameCase{"en_GB", 0x0809},
                      NameCase{"de", 0x0407}, NameCase{"en", 0x0409}),
    LocaleName);

// Codeset and modifier do not matter, in either order of appearance.
INSTANTIATE_TEST_SUITE_P(
    CodesetAndModifier, LcidFromLocaleNameTest,
    ::testing::Values(NameCase{"de_DE.UTF-8@euro", 0x0407}, NameCase{"de_DE@euro", 0x0407},
                      NameCase{"de_AT.ISO-8859-15@euro", 0x0C07}, NameCase{"de_AT@euro", 0x0C07},
                      NameCase{"de_CH.utf8", 0x0807}, NameCase{"en_GB.ISO-8859-1", 0x0809},
                      NameCase{"de.UTF-8", 0x0407}, NameCase{"de@euro", 0x0407}),
    LocaleName);

// A territory not known for a known language gives that language's default.
INSTANTIATE_TEST_SUITE_P(UnknownTerritory, LcidFromLocaleNameTest,
                         ::testing::Values(NameCase{"de_XX", 0x0407},
                                           NameCase{"de_XX.UTF-8", 0x0407},
                                           NameCase{"de_XX.UTF-8@euro", 0x0407},
                                           NameCase{"en_XX.UTF-8", 0x0409}),
                         LocaleName);

// C, POSIX, the empty name and anything unknown give English (United States).
INSTANTIATE_TEST_SUITE_P(FallBackToEnglishUnitedStates, LcidFromLocaleNameTest,
                         ::testing::Values(NameCase{"C", 0x0409}, NameCase{"C.UTF-8", 0x0409},
                                           NameCase{"C.utf8", 0x0409}, NameCase{"POSIX", 0x0409},
                                           NameCase{"", 0x0409}, NameCase{"xx_YY.UTF-8", 0x0409},
                                           NameCase{"xx", 0x0409}, NameCase{"klingonisch", 0x0409},
                                           NameCase{"_DE", 0x0409}, NameCase{".UTF-8", 0x0409},
                                           NameCase{"@euro", 0x0409}),
                         LocaleName);

// On Windows the user's locale is the system's own (locale_windows.cpp);
// elsewhere it comes from the environment.
#ifndef _WIN32

// Sets or unsets one environment variable for the life of the object and
// restores the former state afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* variable, const char* value) : variable_(variable) {
    if (const char* before = std::getenv(variable)) before_ = before;
    if (value == nullptr) {
      unsetenv(variable);
    } else {
      setenv(variable, value, 1);
    }
  }
  ~ScopedEnv() {
    if (before_) {
      setenv(variable_.c_str(), before_->c_str(), 1);
    } else {
      unsetenv(variable_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string variable_;
  std::optional<std::string> before_;
};

// nullptr: the variable is unset.
struct EnvCase {
  const char* what;
  const char* lc_all;
  const char* lc_time;
  const char* lang;
  Lcid lcid;
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.what; }

class GetUserDefaultLcidTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(GetUserDefaultLcidTest, FollowsFirstNonEmptyOfLcAllLcTimeLang) {
  const EnvCase& c = GetParam();
  const ScopedEnv lc_all("LC_ALL", c.lc_all);
  const ScopedEnv lc_time("LC_TIME", c.lc_time);
  const ScopedEnv lang("LANG", c.lang);
  EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, GetUserDefaultLcidTest,
    ::testing::Values(
        // Each variable alone.
        EnvCase{"LANG alone", nullptr, nullptr, "de_DE.UTF-8", 0x0407},
        EnvCase{"LC_TIME alone", nullptr, "de_AT.UTF-8", nullptr, 0x0C07},
        EnvCase{"LC_ALL alone", "de_CH.UTF-8", nullptr, nullptr, 0x0807},
        // LC_ALL before LC_TIME before LANG.
        EnvCase{"LC_ALL before the others", "en_GB.UTF-8", "de_AT.UTF-8", "de_DE.UTF-8", 0x0809},
        EnvCase{"LC_TIME before LANG", nullptr, "de_AT.UTF-8", "en_GB.UTF-8", 0x0C07},
        EnvCase{"LC_ALL before LANG", "de_CH.UTF-8", nullptr, "en_GB.UTF-8", 0x0807},
        // A set but empty variable is passed over.
        EnvCase{"empty LC_ALL passed over", "", "de_AT.UTF-8", "en_GB.UTF-8", 0x0C07},
        EnvCase{"empty LC_ALL and LC_TIME passed over", "", "", "de_DE.UTF-8", 0x0407},
        EnvCase{"empty LC_TIME passed over", nullptr, "", "de_DE.UTF-8", 0x0407},
        // The first non-empty one decides even when it names no known locale.
        EnvCase{"C in LC_ALL decides", "C", "de_DE.UTF-8", "de_DE.UTF-8", 0x0409},
        EnvCase{"POSIX in LC_TIME decides", nullptr, "POSIX", "de_DE.UTF-8", 0x0409},
        // Nothing set at all.
        EnvCase{"nothing set", nullptr, nullptr, nullptr, 0x0409},
        EnvCase{"everything empty", "", "", "", 0x0409}),
    tabwerk::test::NameFromWhat{});

TEST(GetUserDefaultLcid, PinnedTestEnvironmentGivesEnglishUntilLangChanges) {
  // The test main pins LANG=C.UTF-8 and unsets LC_ALL and LC_TIME; run in
  // one process after the cases above, this also shows that they restored it.
  EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
  EXPECT_EQ(std::getenv("LC_TIME"), nullptr);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  const ScopedEnv lang("LANG", "de_AT.UTF-8");
  EXPECT_EQ(GetUserDefaultLCID(), 0x0C07u);
}

#endif  // _WIN32

struct LanguageCase {
  Lcid lcid;
  std::uint32_t language;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "0x" << std::hex << c.lcid; }

class PrimaryLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(PrimaryLanguageTest, IsTheLowTenBits) {
  EXPECT_EQ(PrimaryLanguage(GetParam().lcid), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(Ids, PrimaryLanguageTest,
                         ::testing::Values(LanguageCase{0x0407, kLangGerman},
                                           LanguageCase{0x0C07, kLangGerman},
                                           LanguageCase{0x0807, kLangGerman},
                                           LanguageCase{0x1407, kLangGerman},
                                           LanguageCase{0x0409, 0x09}, LanguageCase{0x0809, 0x09},
                                           LanguageCase{0x040C, 0x0C}, LanguageCase{0x0404, 0x04},
                                           LanguageCase{0x07FF, 0x3FF}, LanguageCase{0x0400, 0x000},
                                           LanguageCase{0xFFFFFC07, kLangGerman}),
                         [](const ::testing::TestParamInfo<LanguageCase>& param) {
                           std::ostringstream name;
                           name << "Lcid" << std::hex << std::uppercase << param.param.lcid;
                           return name.str();
                         });

static_assert(PrimaryLanguage(0x0C07) == kLangGerman, "usable in constant expressions");

}  // namespace
}  // namespace platform
