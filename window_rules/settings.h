#pragma once
// The program's settings and the file they live in between runs: the INI
// file beside the program file, section [Allgemein], one key per setting.
// The window loads them when it is first shown and saves them when it
// closes; the options dialog edits them.

#include <string>

#include "conversion/run_options.h"

namespace window_rules {

// The two directories keep the main window's own names for them; the
// settings added since follow our style.
struct Settings {
  // "DatenQuelle": where the open-file dialog starts.
  std::string FSourceDir;
  // "DatenZiel": where workbooks are saved.
  std::string FTargetDir;
  // The options of the window's runs, as the engine takes them:
  // - format, "Dateiformat": "xls" or "xlsx" in any letter case; a missing,
  //   empty or other value is "xls". Written in lower case.
  // - decimals, "Nachkommastellen": "1" is on, a missing key, an empty value
  //   and anything else off.
  // - chart, "Diagramm": "1" gives an .xlsx workbook a chart sheet of the
  //   series; a missing key, an empty value and anything else none.
  // - continue_series, "Fortsetzen": "0" lets no series of a merge continue
  //   another file's; a missing key, an empty value and anything else let
  //   same-named series go on in one column.
  conversion::RunOptions run_options;

  // Reads every setting from the settings file beside `program_file`. A
  // missing file, section or key gives the setting's default (for the
  // directories the program file's folder); nothing is reported.
  static Settings Load(const std::string& program_file);

  // Writes every setting, in the order above, into the settings file
  // beside `program_file`, which is created when missing; its other lines
  // stay as they are; the run options after the two directories are always
  // written. The first write the system refuses ends it with
  // std::runtime_error "nach <file> kann nicht geschrieben werden", and the
  // later settings are not written. On Windows a value that the file's ANSI
  // code page cannot hold (a folder's name) is refused with "nach <file>
  // kann nicht geschrieben werden: "<value>" enthält Zeichen, die die
  // ANSI-Codepage von Windows nicht kennt".
  void Save(const std::string& program_file) const;

  // Takes the settings the options dialog gives back, at once, also during a
  // run: that run took its options when it started and keeps them, and only
  // the target directory, asked for when the workbook is saved, reaches it.
  // Returns whether the source directory changed, so that the open-file
  // dialog starts there next.
  bool TakeEdited(const Settings& edited);
};

}  // namespace window_rules
