#include "platform/locale.h"

#include <array>
#include <optional>
#include <string>

namespace platform {
namespace {

struct LocaleEntry {
  std::string_view name;  // "ll" for the language's default, "ll_TT" for a territory
  Lcid lcid;
};

// Language defaults come first for each language; a territory that is not
// listed falls back to its language's default.
constexpr std::array kLocales = {
    LocaleEntry{"de", 0x0407},    LocaleEntry{"de_DE", 0x0407}, LocaleEntry{"de_CH", 0x0807},
    LocaleEntry{"de_AT", 0x0C07}, LocaleEntry{"de_LU", 0x1007}, LocaleEntry{"de_LI", 0x1407},
    LocaleEntry{"de_BE", 0x0407}, LocaleEntry{"en", 0x0409},    LocaleEntry{"en_US", 0x0409},
    LocaleEntry{"en_GB", 0x0809}, LocaleEntry{"en_AU", 0x0C09}, LocaleEntry{"en_CA", 0x1009},
    LocaleEntry{"en_NZ", 0x1409}, LocaleEntry{"en_IE", 0x1809}, LocaleEntry{"en_ZA", 0x1C09},
    LocaleEntry{"en_IN", 0x4009}, LocaleEntry{"fr", 0x040C},    LocaleEntry{"fr_FR", 0x040C},
    LocaleEntry{"fr_BE", 0x080C}, LocaleEntry{"fr_CA", 0x0C0C}, LocaleEntry{"fr_CH", 0x100C},
    LocaleEntry{"fr_LU", 0x140C}, LocaleEntry{"it", 0x0410},    LocaleEntry{"it_IT", 0x0410},
    LocaleEntry{"it_CH", 0x0810}, LocaleEntry{"nl", 0x0413},    LocaleEntry{"nl_NL", 0x0413},
    LocaleEntry{"nl_BE", 0x0813}, LocaleEntry{"es", 0x0C0A},    LocaleEntry{"es_ES", 0x0C0A},
    LocaleEntry{"es_MX", 0x080A}, LocaleEntry{"pt", 0x0816},    LocaleEntry{"pt_PT", 0x0816},
    LocaleEntry{"pt_BR", 0x0416}, LocaleEntry{"da", 0x0406},    LocaleEntry{"da_DK", 0x0406},
    LocaleEntry{"sv", 0x041D},    LocaleEntry{"sv_SE", 0x041D}, LocaleEntry{"sv_FI", 0x081D},
    LocaleEntry{"nb", 0x0414},    LocaleEntry{"nb_NO", 0x0414}, LocaleEntry{"fi", 0x040B},
    LocaleEntry{"fi_FI", 0x040B}, LocaleEntry{"pl", 0x0415},    LocaleEntry{"pl_PL", 0x0415},
    LocaleEntry{"cs", 0x0405},    LocaleEntry{"cs_CZ", 0x0405}, LocaleEntry{"hu", 0x040E},
    LocaleEntry{"hu_HU", 0x040E}, LocaleEntry{"ru", 0x0419},    LocaleEntry{"ru_RU", 0x0419},
    LocaleEntry{"tr", 0x041F},    LocaleEntry{"tr_TR", 0x041F}, LocaleEntry{"ja", 0x0411},
    LocaleEntry{"ja_JP", 0x0411}, LocaleEntry{"zh", 0x0804},    LocaleEntry{"zh_CN", 0x0804},
    LocaleEntry{"zh_TW", 0x0404},
};

// Compares exactly, letter case included: "de_at" misses "de_AT" and ends up at the default for
// "de".
std::optional<Lcid> Lookup(std::string_view name) {
  for (const LocaleEntry& entry : kLocales) {
    if (entry.name == name) return entry.lcid;
  }
  return std::nullopt;
}

}  // namespace

Lcid LcidFromLocaleName(std::string_view name) {
  // "ll_TT.codeset@modifier": only language and territory matter.
  name = name.substr(0, name.find_first_of(".@"));
  // "de_AT.UTF-8@euro" arrives here as "de_AT" and gives 0x0C07.
  if (auto lcid = Lookup(name)) return *lcid;
  // An unlisted "fr_XX" is retried as "fr" and gives 0x040C. Without a "_", find returns npos and
  // substr keeps the whole name, so the retry merely repeats the first miss.
  if (auto lcid = Lookup(name.substr(0, name.find('_')))) return *lcid;
  return kLcidEnglishUnitedStates;
}

}  // namespace platform
