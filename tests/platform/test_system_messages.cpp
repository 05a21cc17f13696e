#include "platform/system_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/child_process.h"

namespace platform {
namespace {

// What the categories and the text of ENOENT are, in a child process (the
// locale is the process's) whose environment is `variable`=`value` alone
// among the locale variables.
std::string TakenIn(const char* variable, const char* value, int category = LC_MESSAGES) {
  const tabwerk::test::ChildOutcome outcome = tabwerk::test::RunInChild([&] {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE", "LANG"}) {
      unsetenv(name);
    }
    setenv(variable, value, 1);
    TakeMessageLanguageFromEnvironment();
    std::printf("%s|%s", std::setlocale(category, nullptr), std::strerror(ENOENT));
    return 0;
  });
  EXPECT_TRUE(outcome.finished);
  return outcome.out;
}

TEST(SystemMessages, OnlyLcMessagesComesFromTheEnvironment) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    SCOPED_TRACE(variable);
    EXPECT_EQ(TakenIn(variable, "C.UTF-8"), "C.UTF-8|No such file or directory");
    for (const int other : {LC_NUMERIC, LC_CTYPE, LC_TIME, LC_COLLATE}) {
      EXPECT_EQ(TakenIn(variable, "C.UTF-8", other), "C|No such file or directory");
    }
  }
}

// A German user's texts, in UTF-8 though LC_CTYPE stays C; only where the
// German locale is installed.
TEST(SystemMessages, GermanTextsComeAsUtf8) {
  if (std::setlocale(LC_MESSAGES, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  std::setlocale(LC_MESSAGES, "C");
  const tabwerk::test::ChildOutcome outcome = tabwerk::test::RunInChild([] {
    unsetenv("LC_ALL");
    setenv("LANG", "de_DE.UTF-8", 1);
    TakeMessageLanguageFromEnvironment();
    std::fputs(std::strerror(EINVAL), stdout);
    return 0;
  });
  EXPECT_EQ(outcome.out, "Das Argument ist ungültig");
}

}  // namespace
}  // namespace platform
