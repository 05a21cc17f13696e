#pragma once
// A whole .xlsx package: planned from the workbook's content first (every
// limit of the format checked, the shared string table and each sheet's
// used range found), so that a book that cannot be stored never touches
// the disk; then written into a ZIP archive part by part.
//
// Parts in archive order:
//   [Content_Types].xml, _rels/.rels, docProps/core.xml, xl/workbook.xml,
//   xl/_rels/workbook.xml.rels, xl/styles.xml, xl/sharedStrings.xml (when
//   there are texts), xl/worksheets/sheet1.xml …

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/cells/workbook_content.h"
#include "spreadsheet/xlsx/sheet_xml.h"
#include "spreadsheet/xlsx/thread_budget.h"

namespace spreadsheet::xlsx {

class ZipArchive;

struct PackageOptions {
  // The threads that work on the save at the same time, the calling one
  // among them; 0: one per core. Each sheet is planned on all of them,
  // then they are split between making its XML and deflating it (see
  // thread_budget.h). The bytes written do not depend on the number.
  unsigned threads = 0;
  // The core properties' time; the time of the save when 0.
  std::time_t time = 0;
};

class XlsxPackage {
 public:
  // Plans the package of `book`, which must stay unchanged while this
  // object lives. Raises Error when the book cannot be stored in the format.
  explicit XlsxPackage(const WorkbookContent& book, PackageOptions options = {});

  // Adds every part to `archive` (and leaves finishing it to the caller).
  void Write(ZipArchive& archive) const;

 private:
  const WorkbookContent& book_;
  PackageOptions options_;
  ThreadSplit split_;
  std::vector<std::u16string_view> shared_strings_;
  std::vector<std::unique_ptr<SheetXml>> sheets_;
};

}  // namespace spreadsheet::xlsx
