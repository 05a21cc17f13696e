#pragma once
// Saving a workbook as an Excel 97 file (.xls): the writer's entry point.

#include <string>

#include "spreadsheet/cells/workbook_content.h"

namespace spreadsheet {

// Writes `book` as an Excel 97 workbook at `path`, replacing an existing
// file only by a complete new one. Raises Error carrying the system's
// message and the path when it cannot; then no file is left behind.
void SaveXlsFile(const WorkbookContent& book, const std::string& path);

namespace xls {

class ByteSink;
class WorkbookStream;

// The bytes of the .xls file that holds `stream`, as SaveXlsFile stores them.
void WriteXlsDocument(const WorkbookStream& stream, ByteSink& out);

}  // namespace xls
}  // namespace spreadsheet
