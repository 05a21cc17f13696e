#include "spreadsheet/xlsx/zip_archive.h"

#include <stdexcept>
#include <utility>

namespace spreadsheet::xlsx {

ZipArchive::ZipArchive(ZipOutput& out, ZipArchiveOptions options)
    : out_(out), options_(std::move(options)) {}

ZipArchive::~ZipArchive() = default;

void ZipArchive::CheckOpen() const {
  if (finished_) throw std::logic_error("ZipArchive used after Finish");
  // Tested before stream_open_: a stream dropped without Close leaves both set, and the failure is
  // the cause to report.
  if (failed_) throw std::logic_error("ZipArchive used after a failed write");
  if (stream_open_) throw std::logic_error("ZipArchive: an entry stream is still open");
}

void ZipArchive::StartEntry(std::string_view name) {
  CheckOpen();
  // The name's length has a 16-bit field in the ZIP headers.
  if (name.empty() || name.size() > 0xFFFF) {
    throw std::logic_error("ZipArchive: entry name empty or too long");
  }
  if (!names_.emplace(name).second) {
    throw std::logic_error("ZipArchive: entry \"" + std::string(name) + "\" twice");
  }
}

void ZipArchive::AddEntry(std::string_view name, std::string_view data) {
  StartEntry(name);
  failed_ = true;  // until the entry is complete
  ZipEntryRecord entry;
  entry.name = std::string(name);
  entry.local_header_offset = out_.position();
  entry.crc32 = Crc32(data);
  entry.uncompressed_size = data.size();
  std::string deflated;
  ChunkDeflater(options_.deflate.level).Deflate(data, true, deflated);
  entry.compressed_size = deflated.size();
  // The sizes are known before the header is written, so no room has to be kept for a ZIP64 field.
  const LocalExtra extra =
      LocalHeaderNeedsZip64(entry, options_.zip64) ? LocalExtra::kZip64 : LocalExtra::kNone;
  out_.Write(LocalFileHeader(entry, extra, options_.zip64));
  out_.Write(deflated);
  entries_.push_back(std::move(entry));
  failed_ = false;
}

ZipArchive::Stream ZipArchive::BeginEntry(std::string_view name, unsigned workers) {
  StartEntry(name);
  failed_ = true;
  ZipEntryRecord entry;
  entry.name = std::string(name);
  entry.local_header_offset = out_.position();
  // Room for a ZIP64 field: the part's size is not known before Close().
  out_.Write(LocalFileHeader(entry, LocalExtra::kGrowthHint, options_.zip64));
  Stream stream(*this, std::move(entry), workers);
  failed_ = false;
  stream_open_ = true;
  return stream;
}

void ZipArchive::EndStream(ZipEntryRecord entry) {
  failed_ = true;
  // The new header must be as long as the one BeginEntry wrote, or it would run into the entry's
  // data. The growth hint therefore stays when ZIP64 is not needed.
  const LocalExtra extra =
      LocalHeaderNeedsZip64(entry, options_.zip64) ? LocalExtra::kZip64 : LocalExtra::kGrowthHint;
  out_.Overwrite(entry.local_header_offset, LocalFileHeader(entry, extra, options_.zip64));
  entries_.push_back(std::move(entry));
  stream_open_ = false;
  failed_ = false;
}

void ZipArchive::Finish() {
  CheckOpen();
  failed_ = true;
  ZipDirectory directory;
  directory.entries = entries_.size();
  // Taken before the first central header; the size below is the distance the position has moved
  // since.
  directory.offset = out_.position();
  for (const ZipEntryRecord& entry : entries_) out_.Write(CentralFileHeader(entry, options_.zip64));
  directory.size = out_.position() - directory.offset;
  out_.Write(EndRecords(directory, out_.position(), options_.zip64));
  out_.Flush();
  failed_ = false;
  finished_ = true;
}

ZipArchive::Stream::Stream(ZipArchive& archive, ZipEntryRecord entry, unsigned workers)
    : archive_(&archive), entry_(std::move(entry)) {
  ZipOutput& out = archive.out_;
  deflater_ =
      std::make_unique<ParallelDeflater>([&out](std::string_view deflated) { out.Write(deflated); },
                                         workers, archive.options_.deflate);
}

// The source's archive_ becomes null, so its destructor does not mark the archive as failed.
ZipArchive::Stream::Stream(Stream&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      entry_(std::move(other.entry_)),
      deflater_(std::move(other.deflater_)) {}

ZipArchive::Stream::~Stream() {
  if (archive_ != nullptr) archive_->failed_ = true;  // dropped before Close()
}

void ZipArchive::Stream::Write(std::string_view data) {
  if (archive_ == nullptr) throw std::logic_error("ZipArchive::Stream used after Close");
  try {
    deflater_->Write(data);
  } catch (...) {
    archive_->failed_ = true;
    throw;
  }
}

void ZipArchive::Stream::Close() {
  if (archive_ == nullptr) throw std::logic_error("ZipArchive::Stream closed twice");
  // Cleared first, so a second Close is refused and the destructor stays quiet; from here on only
  // the handler below records a failure.
  ZipArchive& archive = *std::exchange(archive_, nullptr);
  try {
    // Must come before the totals are read, since pieces may still be waiting to be deflated.
    deflater_->Finish();
    entry_.uncompressed_size = deflater_->uncompressed_size();
    entry_.compressed_size = deflater_->compressed_size();
    entry_.crc32 = deflater_->crc32();
    deflater_.reset();
    archive.EndStream(std::move(entry_));
  } catch (...) {
    archive.failed_ = true;
    throw;
  }
}

}  // namespace spreadsheet::xlsx
