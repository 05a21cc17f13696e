#pragma once
// The user default locale as a Windows locale id: on Windows the system's
// own (locale_windows.cpp), elsewhere taken from the environment, the first
// non-empty of LC_ALL, LC_TIME and LANG (locale_posix.cpp).

#include <cstdint>
#include <string_view>

namespace platform {

using Lcid = std::uint32_t;

inline constexpr Lcid kLcidEnglishUnitedStates = 0x0409;
inline constexpr std::uint32_t kLangGerman = 0x07;

// Returns the user's locale id. From the environment, C, POSIX and anything
// unknown give English (United States).
Lcid GetUserDefaultLCID();

// Maps a POSIX locale name such as "de_AT.UTF-8@euro" to its locale id.
Lcid LcidFromLocaleName(std::string_view name);

// Returns the primary language of a locale id (its low ten bits).
constexpr std::uint32_t PrimaryLanguage(Lcid lcid) { return lcid & 0x3FF; }

}  // namespace platform
