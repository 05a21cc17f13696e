// Locale ids: POSIX locale names mapped to Windows locale ids, and the user
// default taken from the environment.

#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace platform {
namespace {

struct NameCase {
  const char* name;
  Lcid lcid;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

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
    [](const ::testing::TestParamInfo<NameCase>& param) {
      return "Case" + std::to_string(param.index);
    });

// Codeset and modifier do not matter, in either order of appearance.
INSTANTIATE_TEST_SUITE_P(
    CodesetAndModifier, LcidFromLocaleNameTest,
    ::testing::Values(NameCase{"de_DE.UTF-8@euro", 0x0407}, NameCase{"de_DE@euro", 0x0407},
                      NameCase{"de_AT.ISO-8859-15@euro", 0x0C07}, NameCase{"de_AT@euro", 0x0C07},
                      NameCase{"de_CH.utf8", 0x0807}, NameCase{"en_GB.ISO-8859-1", 0x0809},
                      NameCase{"de.UTF-8", 0x0407}, NameCase{"de@euro", 0x0407}),
    [](const ::testing::TestParamInfo<NameCase>& param) {
      return "Case" + std::to_string(param.index);
    });

// A territory not known for a known language gives that language's default.
INSTANTIATE_TEST_SUITE_P(UnknownTerritory, LcidFromLocaleNameTest,
                         ::testing::Values(NameCase{"de_XX", 0x0407},
                                           NameCase{"de_XX.UTF-8", 0x0407},
                                           NameCase{"de_XX.UTF-8@euro", 0x0407},
                                           NameCase{"en_XX.UTF-8", 0x0409}),
                         [](const ::testing::TestParamInfo<NameCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

// C, POSIX, the empty name and anything unknown give English (United States).
INSTANTIATE_TEST_SUITE_P(FallBackToEnglishUnitedStates, LcidFromLocaleNameTest,
                         ::testing::Values(NameCase{"C", 0x0409}, NameCase{"C.UTF-8", 0x0409},
                                           NameCase{"C.utf8", 0x0409}, NameCase{"POSIX", 0x0409},
                                           NameCase{"", 0x0409}, NameCase{"xx_YY.UTF-8", 0x0409},
                                           NameCase{"xx", 0x0409}, NameCase{"klingonisch", 0x0409},
                                           NameCase{"_DE", 0x0409}, NameCase{".UTF-8", 0x0409},
                                           NameCase{"@euro", 0x0409}),
                         [](const ::testing::TestParamInfo<NameCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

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
  const char* lc_all;
  const char* lc_time;
  const char* lang;
  Lcid lcid;
};

void PrintTo(const EnvCase& c, std::ostream* os) {
  const auto show = [os](const char* name, const char* value) {
    *os << name << '=' << (value == nullptr ? "(unset)" : '"' + std::string(value) + '"') << ' ';
  };
  show("LC_ALL", c.lc_all);
  show("LC_TIME", c.lc_time);
  show("LANG", c.lang);
}

class GetUserDefaultLcidTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(GetUserDefaultLcidTest, FollowsFirstNonEmptyOfLcAllLcTimeLang) {
  const EnvCase& c = GetParam();
  const ScopedEnv lc_all("LC_ALL", c.lc_all);
  const ScopedEnv lc_time("LC_TIME", c.lc_time);
  const ScopedEnv lang("LANG", c.lang);
  EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
}

INSTANTIATE_TEST_SUITE_P(Environments, GetUserDefaultLcidTest,
                         ::testing::Values(
                             // Each variable alone.
                             EnvCase{nullptr, nullptr, "de_DE.UTF-8", 0x0407},
                             EnvCase{nullptr, "de_AT.UTF-8", nullptr, 0x0C07},
                             EnvCase{"de_CH.UTF-8", nullptr, nullptr, 0x0807},
                             // LC_ALL before LC_TIME before LANG.
                             EnvCase{"en_GB.UTF-8", "de_AT.UTF-8", "de_DE.UTF-8", 0x0809},
                             EnvCase{nullptr, "de_AT.UTF-8", "en_GB.UTF-8", 0x0C07},
                             EnvCase{"de_CH.UTF-8", nullptr, "en_GB.UTF-8", 0x0807},
                             // A set but empty variable is passed over.
                             EnvCase{"", "de_AT.UTF-8", "en_GB.UTF-8", 0x0C07},
                             EnvCase{"", "", "de_DE.UTF-8", 0x0407},
                             EnvCase{nullptr, "", "de_DE.UTF-8", 0x0407},
                             // The first non-empty one decides even when it names no known locale.
                             EnvCase{"C", "de_DE.UTF-8", "de_DE.UTF-8", 0x0409},
                             EnvCase{nullptr, "POSIX", "de_DE.UTF-8", 0x0409},
                             // Nothing set at all.
                             EnvCase{nullptr, nullptr, nullptr, 0x0409},
                             EnvCase{"", "", "", 0x0409}),
                         [](const ::testing::TestParamInfo<EnvCase>& param) {
                           return "Case" + std::to_string(param.index);
                         });

TEST(GetUserDefaultLcid, PinnedTestEnvironmentGivesEnglishUntilLangChanges) {
  // The test main pins LANG=C.UTF-8 and unsets LC_ALL and LC_TIME; run in
  // one process after the cases above, this also shows that they restored it.
  EXPECT_EQ(std::getenv("LC_ALL"), nullptr);
  EXPECT_EQ(std::getenv("LC_TIME"), nullptr);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  const ScopedEnv lang("LANG", "de_AT.UTF-8");
  EXPECT_EQ(GetUserDefaultLCID(), 0x0C07u);
}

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
                           return "Case" + std::to_string(param.index);
                         });

static_assert(PrimaryLanguage(0x0C07) == kLangGerman, "usable in constant expressions");

}  // namespace
}  // namespace platform
