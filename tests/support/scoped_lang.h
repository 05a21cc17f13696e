#pragma once
// Sets LANG for the life of the object and restores what was there, so a
// test can run part of its work in another locale. The test main unsets
// LC_ALL and LC_TIME, so LANG alone decides.

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/environment.h"

namespace tabwerk::test {

class ScopedLang {
 public:
  explicit ScopedLang(const char* lang) {
    if (const char* before = std::getenv("LANG")) before_ = before;
    SetEnvironment("LANG", lang);
  }
  ~ScopedLang() {
    if (before_) {
      SetEnvironment("LANG", before_->c_str());
    } else {
      UnsetEnvironment("LANG");
    }
  }
  ScopedLang(const ScopedLang&) = delete;
  ScopedLang& operator=(const ScopedLang&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace tabwerk::test
