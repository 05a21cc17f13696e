#include "window_rules/file_choice.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/file_exists.h"
#include "platform/path.h"

namespace window_rules {
namespace {

// The program's own texts, exactly as the user sees them.
// The header's first line ends with the title of the workbook format.
constexpr const char* kBannerWhat = "ZARN_Tabwerk \u2013 Logger-Export (CSV) nach ";
constexpr const char* kBannerHelp = "Hilfe und Beschreibung: README.md des Programms";
constexpr const char* kRule = "----------------------------------------------------------------";
constexpr const char* kLogFile = "Datei: ";
constexpr const char* kLogFiles = "Dateien: ";
constexpr const char* kCsvExt = ".csv";
constexpr const char* kWarningText =
    "Die ausgewählte Datei hat nicht die Endung \".csv\".\n\nDie Datei trotzdem auswählen ?";
// After the count of the files with another extension, when there are several.
constexpr const char* kWarningTextSeveral =
    " der ausgewählten Dateien haben nicht die Endung \".csv\".\n\nDie Dateien trotzdem "
    "auswählen ?";
// After the first file's name without its extension.
constexpr const char* kMergeSuffix = "_gesamt";

}  // namespace

std::string WithDefaultExt(const std::string& path, const std::string& ext) {
  if (ext.empty() || !platform::ExtractFileExt(path).empty() || platform::FileExists(path)) {
    return path;
  }
  return path + '.' + ext;
}

bool IsCsvFile(const std::string& file) {
  return platform::AsciiLowerCase(platform::ExtractFileExt(file)) == kCsvExt;
}

std::optional<std::string> OtherExtensionsQuestion(const std::vector<std::string>& files) {
  const auto others = std::count_if(files.begin(), files.end(),
                                    [](const std::string& file) { return !IsCsvFile(file); });
  if (others == 0) return std::nullopt;
  if (others == 1) return kWarningText;
  return std::to_string(others) + kWarningTextSeveral;
}

std::vector<std::string> LogHeader(conversion::WorkbookFormat format) {
  return {std::string(kBannerWhat) + conversion::FormatTitle(format), kBannerHelp, kRule, ""};
}

void ChosenFiles::Preselect(const std::vector<std::string>& arguments) {
  FSourceFile.clear();
  // Only the first argument counts.
  if (!arguments.empty() && platform::FileExists(arguments.front())) {
    FSourceFile = arguments.front();
  }
}

void ChosenFiles::Choose(std::vector<std::string> files) {
  const auto name_before = [this](const std::string& a, const std::string& b) {
    const int names = compare_names_(platform::ExtractFileName(a), platform::ExtractFileName(b));
    return names != 0 ? names < 0 : a < b;
  };
  std::sort(files.begin(), files.end(), name_before);
  files.erase(std::unique(files.begin(), files.end()), files.end());
  FSourceFile = files.front();
  if (files.size() > 1) {
    merge_files_ = std::move(files);
  } else {
    merge_files_.clear();
  }
}

std::vector<std::string> ChosenFiles::LogLines() const {
  if (merge_files_.empty()) return {kLogFile, FSourceFile};
  std::vector<std::string> lines{kLogFiles};
  lines.insert(lines.end(), merge_files_.begin(), merge_files_.end());
  return lines;
}

std::optional<conversion::MergeRequest> ChosenFiles::Merge() const {
  if (merge_files_.empty()) return std::nullopt;
  return conversion::MergeRequest{
      merge_files_,
      platform::ChangeFileExt(platform::ExtractFileName(FSourceFile), "") + kMergeSuffix};
}

}  // namespace window_rules
