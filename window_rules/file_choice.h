#pragma once
// The files a run converts, as the command line, "Datei" or a drop chose
// them, the one question about other extensions, and what the log says of
// them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/host.h"
#include "conversion/run_options.h"

namespace window_rules {

// The open-file dialog's caption and the extension (without its dot) a name
// typed without one gets.
inline constexpr const char* kOpenTitle = "zu konvertierende Datei auswählen";
inline constexpr const char* kDefaultExt = "csv";
// The caption of the question about other extensions.
inline constexpr const char* kWarningCaption = "Warnung";

// A confirmed name of the open-file dialog with the default extension
// `ext` (without its dot): `path` as it is when it has an extension or
// names an existing file, else with "." and `ext` appended.
std::string WithDefaultExt(const std::string& path, const std::string& ext);

// Whether `file` has the extension ".csv", in any letter case.
bool IsCsvFile(const std::string& file);

// The one question asked before files with other extensions than ".csv"
// are taken: nothing when every one of `files` has it, else the text for
// one such file, or for N of several.
std::optional<std::string> OtherExtensionsQuestion(const std::vector<std::string>& files);

// The lines with which the log starts anew: the first names the workbook
// `format` the options hold, then the help line, a rule and an empty line.
std::vector<std::string> LogHeader(conversion::WorkbookFormat format);

// Compares two file names with letter case ignored, as strcmp does its
// bytes. Which letters are equal but for their case is the toolkit's
// knowledge of text, so the window gives it.
using CaseBlindCompare = std::function<int(const std::string& a, const std::string& b)>;

class ChosenFiles {
 public:
  explicit ChosenFiles(CaseBlindCompare compare_names) : compare_names_(std::move(compare_names)) {}

  // At the window's creation: the first of `arguments` when it names an
  // existing file, exactly as typed; else none.
  void Preselect(const std::vector<std::string>& arguments);
  // Whether "Datei" shows the open-file dialog: always when it is clicked;
  // when called at the window's first showing, only while no file is chosen.
  bool ShowsOpenDialog(bool clicked) const { return clicked || FSourceFile.empty(); }
  // Makes `files` (at least one) the chosen ones: in the order of their
  // names, letter case ignored (names equal but for it by their paths), each
  // path once; FSourceFile the first. Downloads named by their dates thus
  // come in time order.
  void Choose(std::vector<std::string> files);
  // "Datei: " and the chosen file, or "Dateien: " and each of them.
  std::vector<std::string> LogLines() const;
  // Several chosen files, in the log's order, into the workbook
  // "<first file's name without extension>_gesamt"; nothing for one file.
  std::optional<conversion::MergeRequest> Merge() const;

  // The file a run converts, the first of a merge; empty while none is chosen.
  std::string FSourceFile;

 private:
  CaseBlindCompare compare_names_;
  // The files of a merge, in the log's order, FSourceFile the first; empty
  // while one file is chosen.
  std::vector<std::string> merge_files_;
};

}  // namespace window_rules
