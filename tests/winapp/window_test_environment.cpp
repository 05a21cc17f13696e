// Compiled into every window test program: before the first test the
// thread takes the common controls and OLE, as the program's start does
// (winapp/main.cpp), for the controls, the drops and the shell's dialogs.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <ole2.h>

namespace {

class WindowTestEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
  }
  void TearDown() override { OleUninitialize(); }
};

// GoogleTest owns the environment and sets it up in RUN_ALL_TESTS, on the
// thread the tests run on.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

}  // namespace
