#pragma once
// What the conversion engine needs from the program that hosts it: the log
// and its reason lines, the status line, how far the input is read, the
// processing of pending window messages, plain message boxes, the paths it
// reads when it needs them (one source file, or the files of a merge and
// the workbook's name), the run's options and how the user changes the
// workbook format. The window, the command-line converter and the tests
// each implement it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion/run_options.h"

namespace conversion {

// Several exports read in one run into one workbook: the files in the
// order they are read, and the workbook's name, with or without the
// format's extension.
struct MergeRequest {
  std::vector<std::string> source_files;
  std::string workbook_name;
};

class ConversionHost {
 public:
  virtual ~ConversionHost() = default;

  // Appends `text` as a new last line of the log (UTF-8).
  virtual void AddLogLine(const std::string& text) = 0;
  // Appends the line that says why a file could not be read or saved, its
  // path and its reason (Datei "PFAD" kann nicht gelesen werden: GRUND, or
  // ... gespeichert werden: GRUND), right before the log line that reports
  // the failure. A host that shows its message boxes elsewhere as well (the
  // converter's standard error) shows it there too; by default it is a log
  // line like any other.
  virtual void AddReasonLine(const std::string& text) { AddLogLine(text); }
  // Replaces the status line's text; the empty text empties it.
  virtual void SetStatusText(const std::string& text) = 0;
  // Tells how far the run has read its input: `bytes_read` of its
  // `bytes_total` bytes. Comes with every progress text of the status line
  // and once more when the reading ends.
  virtual void SetProgress(std::uint64_t bytes_read, std::uint64_t bytes_total) = 0;
  // Processes all pending window messages; other handlers may run inside.
  virtual void ProcessMessages() = 0;
  // Shows a plain message box (no icon, one OK button, the application
  // title as caption) and returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // The path of the file to convert.
  virtual std::string SourceFile() const = 0;
  // The files to merge into one workbook, asked when the run starts; by
  // default none, and the run converts SourceFile() into a workbook of its
  // name.
  virtual std::optional<MergeRequest> Merge() const { return std::nullopt; }
  // The target directory, exactly as stored.
  virtual std::string TargetDir() const = 0;
  // The options of the run that starts now; a host that offers no choice
  // runs with the defaults.
  virtual RunOptions Options() const { return {}; }
  // How the user chooses the .xlsx format, named in the log when an
  // Excel 97 sheet is full: the window's options dialog by default.
  virtual std::string FormatChoice() const { return "Optionen, Dateiformat"; }
};

}  // namespace conversion
