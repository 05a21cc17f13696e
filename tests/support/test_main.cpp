// The main of every GoogleTest executable: pins the locale before any test
// runs, so results never depend on the machine's settings.

#include <gtest/gtest.h>

#include "tests/support/environment.h"

int main(int argc, char** argv) {
  tabwerk::test::SetEnvironment("LANG", TABWERK_TEST_LANG);
  tabwerk::test::UnsetEnvironment("LC_ALL");
  tabwerk::test::UnsetEnvironment("LC_TIME");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
