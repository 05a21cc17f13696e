// The main of every GoogleTest executable: pins the locale before any test
// runs, so results never depend on the machine's settings.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("LANG", TABWERK_TEST_LANG, 1);
  unsetenv("LC_ALL");
  unsetenv("LC_TIME");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
