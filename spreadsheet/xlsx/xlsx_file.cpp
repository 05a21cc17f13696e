#include "spreadsheet/xlsx/xlsx_file.h"

#include "spreadsheet/save/atomic_save.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "spreadsheet/xlsx/zip_output.h"

namespace spreadsheet {

void SaveXlsxFile(const WorkbookContent& book, const std::string& path) {
  // Planned first: a book that cannot be stored never touches the disk.
  const xlsx::XlsxPackage package(book);
  save::SaveFileAtomically(path, [&package](save::FileWriter& file) {
    xlsx::FileZipOutput out(file);
    xlsx::ZipArchive archive(out);
    package.Write(archive);
    archive.Finish();
  });
}

}  // namespace spreadsheet
