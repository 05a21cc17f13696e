#pragma once
// What the user chooses for a conversion run beyond its paths: the
// workbook's file format, readings with their decimals, a chart of the
// series, and whether a merge continues same-named series. The engine asks its host for them when a
// run starts, so a change made during a run counts from the next one.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace conversion {

enum class WorkbookFormat {
  Xls,   // Excel 97 workbook: 65,536 rows, 256 columns
  Xlsx,  // Office Open XML workbook: 1,048,576 rows, 16,384 columns
};

// The format's name as the user gives it, "xls" or "xlsx".
inline const char* FormatName(WorkbookFormat format) {
  return format == WorkbookFormat::Xlsx ? "xlsx" : "xls";
}

// The format as the window names it: "Excel 97 (.xls)" or
// "Excel-Arbeitsmappe (.xlsx)".
inline const char* FormatTitle(WorkbookFormat format) {
  return format == WorkbookFormat::Xlsx ? "Excel-Arbeitsmappe (.xlsx)" : "Excel 97 (.xls)";
}

// The format a name gives, in any letter case; nothing for another name.
inline std::optional<WorkbookFormat> FormatNamed(std::string_view name) {
  const std::string lower = platform::AsciiLowerCase(name);
  if (lower == FormatName(WorkbookFormat::Xls)) return WorkbookFormat::Xls;
  if (lower == FormatName(WorkbookFormat::Xlsx)) return WorkbookFormat::Xlsx;
  return std::nullopt;
}

struct RunOptions {
  WorkbookFormat format = WorkbookFormat::Xls;
  bool decimals = false;  // readings keep the digits after their decimal mark
  bool chart = false;     // an .xlsx workbook gets a chart sheet of the series
  // In a merge, a later file's series goes on in the column of an earlier
  // file's series with the same name and description; off, every series of
  // every file has a column of its own.
  bool continue_series = true;
};

}  // namespace conversion
