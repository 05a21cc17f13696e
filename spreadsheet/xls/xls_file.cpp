#include "spreadsheet/xls/xls_file.h"

#include "spreadsheet/save/atomic_save.h"
#include "spreadsheet/xls/byte_sink.h"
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
  save::SaveFileAtomically(path, [&stream](save::FileWriter& file) {
    xls::FileSink out(file);
    WriteXlsDocument(stream, out);
  });
}

}  // namespace spreadsheet
