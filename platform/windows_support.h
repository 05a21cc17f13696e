#pragma once
// What the Windows files of platform/ share: a UTF-8 text of the program
// as the UTF-16 that the W functions take and give, and the C runtime's
// error number for a Windows error code. Compiled on Windows only.

#include <string>
#include <string_view>

namespace platform::windows {

// `utf8` as UTF-16 for a W function.
std::wstring Wide(std::string_view utf8);
// A W function's UTF-16 `text` as UTF-8.
std::string Narrow(std::wstring_view text);

// The errno value for the Windows error code `error` (GetLastError()); a
// file held open by another program gives kErrorHeldOpen.
int ErrorNumberOf(unsigned long error);
// The same for GetLastError(), stored into errno as well.
int LastErrorNumber();

}  // namespace platform::windows
