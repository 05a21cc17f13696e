#pragma once
// The text of the error box that reports an error nobody else caught.

#include <string>
#include <string_view>

namespace platform {

// Returns `message` with a full stop appended when its last character comes
// after "." in character-code order (so "fehlt" gets one, "fehlt." and
// "fehlt!" do not).
std::string ErrorBoxText(std::string_view message);

}  // namespace platform
