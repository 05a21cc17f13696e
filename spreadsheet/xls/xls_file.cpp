#include "spreadsheet/xls/xls_file.h"

#include "spreadsheet/xls/atomic_file.h"
#include "spreadsheet/xls/compound_document.h"
#include "spreadsheet/xls/workbook_stream.h"

namespace spreadsheet {

namespace xls {

void WriteXlsDocument(const WorkbookStream& stream, ByteSink& out) {
  WriteCompoundDocument(out, u"Workbook", stream.size(),
                        [&stream](ByteSink& sink) { stream.Write(sink); });
}

}  // namespace xls

void SaveXlsFile(const WorkbookContent& book, const std::string& path) {
  // Planned first: a book that cannot be stored never touches the disk.
  const xls::WorkbookStream stream(book);
  xls::WriteFileAtomically(path, [&stream](xls::ByteSink& out) { WriteXlsDocument(stream, out); });
}

}  // namespace spreadsheet
