#include "window_rules/settings.h"

#include <array>
#include <cerrno>
#include <stdexcept>

#include "platform/ini_profile.h"
#include "platform/path.h"

namespace window_rules {
namespace {

// One section; names match whatever their case. The source directory's key
// is written in one case and looked up in another.
constexpr const char* kSettingsExt = ".ini";
constexpr const char* kSection = "Allgemein";
constexpr const char* kSourceDirKey = "DatenQuelle";
constexpr const char* kSourceDirLookup = "Datenquelle";
constexpr const char* kTargetDirKey = "DatenZiel";
constexpr const char* kFormatKey = "Dateiformat";
constexpr const char* kDecimalsKey = "Nachkommastellen";
constexpr const char* kChartKey = "Diagramm";
constexpr const char* kContinueKey = "Fortsetzen";
constexpr const char* kOn = "1";
constexpr const char* kOff = "0";
constexpr const char* kCannotWrite = "nach %s kann nicht geschrieben werden";
constexpr const char* kOutsideCodePage =
    "nach %s kann nicht geschrieben werden: \"%v\" enthält Zeichen, die die ANSI-Codepage von "
    "Windows nicht kennt";

// The program file's path with the extension ".ini".
std::string SettingsFile(const std::string& program_file) {
  return platform::ChangeFileExt(program_file, kSettingsExt);
}

std::string ReadText(const std::string& file, const char* key, const std::string& default_value) {
  std::array<char, platform::kProfileStringBufferSize> buffer{};
  const std::size_t length =
      platform::GetPrivateProfileStringA(kSection, key, default_value, buffer, file);
  return std::string(buffer.data(), length);
}

// Raises the error that stops the close when the write is refused. On
// Windows the settings file is ANSI text, which cannot hold every folder's
// name (platform/ini_profile.h).
void WriteText(const std::string& file, const char* key, const std::string& value) {
  if (platform::WritePrivateProfileStringA(kSection, key, value, file)) return;
  std::string message = errno == EILSEQ ? kOutsideCodePage : kCannotWrite;
  message.replace(message.find("%s"), 2, file);
  if (const std::size_t at = message.find("%v"); at != std::string::npos) {
    message.replace(at, 2, value);
  }
  throw std::runtime_error(message);
}

}  // namespace

Settings Settings::Load(const std::string& program_file) {
  const std::string file = SettingsFile(program_file);
  const std::string program_folder = platform::ExtractFilePath(program_file);
  Settings settings;
  settings.FSourceDir = ReadText(file, kSourceDirLookup, program_folder);
  settings.FTargetDir = ReadText(file, kTargetDirKey, program_folder);
  settings.run_options.format = conversion::FormatNamed(ReadText(file, kFormatKey, ""))
                                    .value_or(conversion::WorkbookFormat::Xls);
  settings.run_options.decimals = ReadText(file, kDecimalsKey, kOff) == kOn;
  settings.run_options.chart = ReadText(file, kChartKey, kOff) == kOn;
  // On unless switched off: a merge continues same-named series by default.
  settings.run_options.continue_series = ReadText(file, kContinueKey, kOn) != kOff;
  return settings;
}

void Settings::Save(const std::string& program_file) const {
  const std::string file = SettingsFile(program_file);
  WriteText(file, kSourceDirKey, FSourceDir);
  WriteText(file, kTargetDirKey, FTargetDir);
  WriteText(file, kFormatKey, conversion::FormatName(run_options.format));
  WriteText(file, kDecimalsKey, run_options.decimals ? kOn : kOff);
  WriteText(file, kChartKey, run_options.chart ? kOn : kOff);
  WriteText(file, kContinueKey, run_options.continue_series ? kOn : kOff);
}

bool Settings::TakeEdited(const Settings& edited) {
  const bool source_dir_changed = edited.FSourceDir != FSourceDir;
  *this = edited;
  return source_dir_changed;
}

}  // namespace window_rules
