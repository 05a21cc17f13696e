/*
 * Saves a workbook in steps whose order matters: plan the package, create the replacement file,
 * write the archive into it, and commit only when all of that succeeded. An exception before the
 * commit leaves `path` as it was.
 */
#include "spreadsheet/xlsx/xlsx_file.h"

#include <cstring>

#include "platform/atomic_replace.h"
#include "spreadsheet/cells/error.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/zip_archive.h"
#include "spreadsheet/xlsx/zip_output.h"

namespace spreadsheet {
namespace {

[[noreturn]] void ThrowSaveError(const std::string& path, int error_number) {
  throw Error("Datei \"" + path +
              "\" kann nicht gespeichert werden: " + std::strerror(error_number));
}

}  // namespace

void SaveXlsxFile(const WorkbookContent& book, const std::string& path) {
  // Planned first: a book that cannot be stored never touches the disk.
  const xlsx::XlsxPackage package(book);
  platform::AtomicReplacement replacement(path);
  if (const int error = replacement.Create(); error != 0) ThrowSaveError(path, error);
  xlsx::FileDescriptorZipOutput out(replacement.fd(), path);
  xlsx::ZipArchive archive(out);
  package.Write(archive);
  // Flushes the buffered tail of the archive, so it must come before Commit.
  archive.Finish();
  if (const int error = replacement.Commit(); error != 0) ThrowSaveError(path, error);
}

}  // namespace spreadsheet
