// The error box's text and caption, and the settings the options dialog
// gives back.

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "window_rules/error_box.h"
#include "window_rules/settings.h"

namespace window_rules {
namespace {

std::exception_ptr Escaped(auto thrown) { return std::make_exception_ptr(thrown); }

TEST(ErrorBoxTest, TheMessageOfWhatEscapedWithTheFullStopRule) {
  EXPECT_EQ(EscapedErrorText(Escaped(std::runtime_error("Datei fehlt"))), "Datei fehlt.");
  EXPECT_EQ(EscapedErrorText(Escaped(std::runtime_error("Datei fehlt!"))), "Datei fehlt!");
  EXPECT_EQ(EscapedErrorText(Escaped(std::invalid_argument("Wert: 7"))), "Wert: 7.");
  // Anything that is no std::exception has a text of its own.
  EXPECT_EQ(EscapedErrorText(Escaped(42)), "Unbekannter Fehler.");
}

TEST(ErrorBoxTest, TheCaptionIsTheProgramFilesApplicationTitle) {
  EXPECT_EQ(BoxCaption("/opt/zarn/ZARN_Tabwerk"), "Zarn_tabwerk");
}

TEST(SettingsTest, TheEditedSettingsReplaceAllAndTellWhetherTheSourceDirectoryChanged) {
  Settings settings;
  settings.FSourceDir = "/quelle";
  settings.FTargetDir = "/ziel";

  Settings edited = settings;
  edited.FTargetDir = "/anderes-ziel";
  edited.run_options.format = conversion::WorkbookFormat::Xlsx;
  edited.run_options.decimals = true;
  EXPECT_FALSE(settings.TakeEdited(edited));
  EXPECT_EQ(settings.FTargetDir, "/anderes-ziel");
  EXPECT_EQ(settings.run_options.format, conversion::WorkbookFormat::Xlsx);
  EXPECT_TRUE(settings.run_options.decimals);

  edited.FSourceDir = "";  // emptied, the open-file dialog starts in the current folder
  EXPECT_TRUE(settings.TakeEdited(edited));
  EXPECT_EQ(settings.FSourceDir, "");
  EXPECT_FALSE(settings.TakeEdited(edited));
}

}  // namespace
}  // namespace window_rules
