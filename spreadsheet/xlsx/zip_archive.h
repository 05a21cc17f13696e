#pragma once
// The ZIP container of an .xlsx workbook: entries (the package's parts)
// written one after the other, each deflated, then the central directory.
// Small parts are deflated at once on the caller's thread (AddEntry); a
// large part, the sheet's XML, is handed over in pieces and deflated by
// worker threads into one deflate stream (BeginEntry, ParallelDeflater). Each local
// header carries its entry's sizes and CRC-32 (written after the data,
// into the header: no data descriptors), every time stamp is 1980-01-01
// 00:00, so the same parts give the same bytes. ZIP64 records appear only
// where a size, an offset or the entry count does not fit the classic
// fields (see zip_records.h).
//
// Every write may raise spreadsheet::Error (from the output or from zlib);
// after an error the archive is unusable and its output incomplete.
// Misuse (two open entries, a name twice, use after Finish) raises
// std::logic_error. A stream must not outlive its archive.
//
// Saving a workbook: in save::SaveFileAtomically, write through
// FileZipOutput on the save's file, AddEntry() the small parts, stream the
// sheet with BeginEntry()/Write()/Close(), then Finish() (which flushes).

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xlsx/deflate_parallel.h"
#include "spreadsheet/xlsx/zip_output.h"
#include "spreadsheet/xlsx/zip_records.h"

namespace spreadsheet::xlsx {

struct ZipArchiveOptions {
  // How the parts are deflated (level; chunk size of the parts given in
  // pieces).
  ParallelDeflateOptions deflate = {};
  // Where ZIP64 records start; the format's own limits unless a test wants
  // them at small sizes.
  Zip64Limits zip64 = {};
};

class ZipArchive {
 public:
  class Stream;

  // Writes to `out`, which must outlive the archive, from its current
  // position on.
  explicit ZipArchive(ZipOutput& out, ZipArchiveOptions options = {});
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Writes the entry `name` with `data` deflated, on this thread.
  void AddEntry(std::string_view name, std::string_view data);
  // Starts the entry `name`, whose data the returned stream takes in
  // pieces, deflated by `workers` threads (none: on the stream's caller's
  // thread); no other entry may be added until it is closed.
  Stream BeginEntry(std::string_view name, unsigned workers);
  // Writes the central directory and the end records, then flushes the
  // output. Nothing may be added afterwards.
  void Finish();

  // The entries written so far, in order.
  const std::vector<ZipEntryRecord>& entries() const { return entries_; }

 private:
  void StartEntry(std::string_view name);
  void EndStream(ZipEntryRecord entry);
  void CheckOpen() const;

  ZipOutput& out_;
  ZipArchiveOptions options_;
  std::vector<ZipEntryRecord> entries_;
  std::set<std::string, std::less<>> names_;
  bool stream_open_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

// The data of one entry, in pieces: each Write() adds bytes to the part,
// Close() ends it and puts its sizes and CRC-32 into its local header. The
// pieces may have any length; they are cut into chunks of
// ParallelDeflateOptions::chunk_size for the workers, and Write() waits
// while the workers are behind. A stream dropped without Close() leaves
// the archive unusable.
class ZipArchive::Stream {
 public:
  Stream(Stream&& other) noexcept;
  Stream& operator=(Stream&&) = delete;
  ~Stream();

  // Adds `data` to the entry. Raises spreadsheet::Error.
  void Write(std::string_view data);
  // Ends the entry. Raises spreadsheet::Error.
  void Close();

 private:
  friend class ZipArchive;
  Stream(ZipArchive& archive, ZipEntryRecord entry, unsigned workers);

  ZipArchive* archive_;
  ZipEntryRecord entry_;
  std::unique_ptr<ParallelDeflater> deflater_;
};

}  // namespace spreadsheet::xlsx
