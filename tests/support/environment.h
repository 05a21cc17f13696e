#pragma once
// Sets and unsets a variable of the test process's environment, on every
// system: Windows's C runtime has no setenv, and there a variable set to
// the empty text is removed.

#include <cstdlib>

namespace tabwerk::test {

inline void SetEnvironment(const char* variable, const char* value) {
#ifdef _WIN32
  _putenv_s(variable, value);
#else
  setenv(variable, value, 1);
#endif
}

inline void UnsetEnvironment(const char* variable) {
#ifdef _WIN32
  _putenv_s(variable, "");
#else
  unsetenv(variable);
#endif
}

}  // namespace tabwerk::test
