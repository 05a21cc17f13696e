#pragma once
// Saving a workbook as an Office Open XML workbook (.xlsx): the writer's
// entry point.

#include <string>

#include "spreadsheet/cells/workbook_content.h"

namespace spreadsheet {

// Writes `book` as an .xlsx workbook at `path`, replacing an existing file
// only by a complete new one. Raises Error carrying the system's message
// and the path when it cannot; then no file is left behind.
void SaveXlsxFile(const WorkbookContent& book, const std::string& path);

}  // namespace spreadsheet
