/*
 * Checks a workbook's BIFF8 record stream and collects the first sheet's cells on the way.
 * BiffStream first cuts the stream into records and BOF-EOF substreams, then reads the workbook
 * globals, then each sheet; that order matters because cells are judged against the XF list and
 * string counts taken from the globals. SstReader decodes the shared strings across record
 * borders, for the check and for ReadSharedStrings alike. CheckXlsFile takes the stream out of its
 * container, while CheckWorkbookStream is given it directly. Both discard the cells once anything
 * is reported, so a caller never gets cells from a malformed workbook.
 */
#include "structure_checks/xls_structure_check.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <string_view>

#include "structure_checks/check_support.h"
#include "structure_checks/compound_document_check.h"

namespace tabwerk::xls_check {
namespace {

using detail::Hex;
using detail::Le16;
using detail::Le32;
using detail::Le64;
using detail::Problems;

// A record header is a 2-byte id followed by the 2-byte length of the data, both little-endian;
// the length does not count the header.
constexpr std::size_t kRecordHeaderSize = 4;
constexpr std::size_t kMaxRecordData = 8224;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kDbCell = 0x00D7;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormula = 0x0006;

constexpr std::uint16_t kGlobalsType = 0x0005;
constexpr std::uint16_t kWorksheetType = 0x0010;
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint32_t kMaxRows = 65536;
constexpr std::uint32_t kMaxColumns = 256;
// Number formats below this index are built in and may be used without a FORMAT record; from here
// on an XF needs one that defines its format.
constexpr std::uint16_t kFirstCustomFormat = 164;

// Records that a CONTINUE may follow: those whose data can be longer than
// one record.
bool MayBeContinued(std::uint16_t id) {
  switch (id) {
    case kSst:
    case kContinue:
    case 0x00EB:  // MSODRAWINGGROUP
    case 0x00EC:  // MSODRAWING
    case 0x00ED:  // MSODRAWINGSELECTION
    case 0x005D:  // OBJ
    case 0x01B6:  // TXO
    case 0x007F:  // IMDATA
      return true;
    default:
      return false;
  }
}

// The data is a view into the stream, not a copy, so the stream's bytes must outlive the records.
struct Record {
  std::size_t offset = 0;  // of its header in the stream
  std::uint16_t id = 0;
  std::span<const std::uint8_t> data;
  int depth = 0;  // 1 for the records of a top-level substream
};

struct Substream {
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of its BOF
  std::size_t first = 0;   // record index of its BOF
  std::size_t last = 0;    // record index of its EOF
};

// A date format shows a day, month, year, hour or second outside quoted
// text, escapes and bracketed parts.
bool IsDateFormatCode(std::u16string_view code) {
  // The scan stops at the first letter that counts. [h]:mm is a date format through its mm, since
  // the bracketed part is skipped; [Red]0.00 and "days" 0 are not, because their letters stand in
  // brackets or quotes.
  bool quoted = false;
  bool bracket = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char16_t c = code[i];
    if (quoted) {
      quoted = c != u'"';
    } else if (bracket) {
      bracket = c != u']';
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u'[') {
      bracket = true;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // These three take the next character as a literal, a width or a fill, so it is stepped
      // over: \d shows a plain letter d and is no day.
      ++i;
    } else if (std::u16string_view(u"dDmMyYhHsS").find(c) != std::u16string_view::npos) {
      return true;
    }
  }
  return false;
}

// Covers the built-in date and time formats. CheckXfs asks here only when the workbook has no
// FORMAT record of that index.
bool IsBuiltInDateFormat(std::uint16_t index) {
  return (index >= 14 && index <= 22) || (index >= 45 && index <= 47);
}

// Bit 1 marks a signed 30-bit integer in the upper bits; without it, those bits are the top of a
// double whose remaining bits are zero. Bit 0 says the value was stored times 100. For example
// 49383 is 12345 * 4 + 3, so both bits are set and the result is 123.45, while 0x3FF00000 has
// neither and gives 1.0.
double DecodeRk(std::uint32_t rk) {
  double value = (rk & 0x2u) != 0
                     ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                     : std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~0x3u) << 32);
  if ((rk & 0x1u) != 0) value /= 100.0;
  return value;
}

// The shared string table, read across its SST and CONTINUE records.
class SstReader {
 public:
  struct Piece {
    std::size_t record_offset;  // of the record header in the stream
    std::span<const std::uint8_t> data;
  };
  // Where one string starts: in the stream, and from its record's header.
  struct StringStart {
    std::size_t stream_offset;
    std::size_t offset_in_record;
  };

  SstReader(std::vector<Piece> pieces, Problems& problems)
      : pieces_(std::move(pieces)), problems_(problems) {}

  // Reads `count` strings after the 8-byte SST head; false when the table
  // is broken.
  bool Read(std::uint32_t count) {
    // Skips the total and unique counts. The first piece must hold at least these 8 bytes, or
    // Available would wrap around; both callers check that before building a reader.
    position_ = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!ReadString(i)) return false;
    }
    // The last string must end exactly at the end of the last piece, so an extra CONTINUE is
    // reported even when it is empty.
    if (position_ != pieces_[piece_].data.size() || piece_ + 1 != pieces_.size()) {
      problems_.Add("SST: bytes left after its " + std::to_string(count) + " strings");
      return false;
    }
    return true;
  }

  const std::vector<StringStart>& starts() const { return starts_; }
  std::vector<std::u16string>& strings() { return strings_; }

 private:
  // Reads check this first and never move position_ past the end of the piece, which keeps the
  // unsigned subtraction from wrapping. Byte and Word do no check of their own.
  std::size_t Available() const { return pieces_[piece_].data.size() - position_; }
  bool NextPiece() {
    if (piece_ + 1 == pieces_.size()) return false;
    ++piece_;
    position_ = 0;
    return true;
  }
  std::uint8_t Byte() { return pieces_[piece_].data[position_++]; }
  std::uint16_t Word() {
    const std::uint16_t value = Le16(pieces_[piece_].data, position_);
    position_ += 2;
    return value;
  }
  bool Fail(std::uint32_t index, const std::string& what) {
    problems_.Add("SST string " + std::to_string(index) + ": " + what);
    return false;
  }

  // A string is a 2-byte length in characters, an option byte, an optional run count, an optional
  // phonetic size, the characters, then the runs and the phonetic data. Each part is read only
  // after its bytes are known to be there.
  bool ReadString(std::uint32_t index) {
    // A string may start right at the beginning of a CONTINUE. In that case no extra option byte
    // comes first, unlike when the characters of a string are split.
    if (Available() == 0 && !NextPiece()) {
      return Fail(index, "the table ends before its announced count");
    }
    const std::size_t record = pieces_[piece_].record_offset;
    // Noted before parsing, in the two forms an EXTSST bucket uses. For an SST record at offset
    // 100, the first string starts at 112 in the stream and at 12 counted from the record header.
    starts_.push_back({record + kRecordHeaderSize + position_, kRecordHeaderSize + position_});
    if (Available() < 3) return Fail(index, "length and options cut by a record end");
    const std::uint16_t length = Word();
    const std::uint8_t options = Byte();
    // Only the bits for two-byte characters (0x01), phonetic data (0x04) and formatting runs
    // (0x08) may be set.
    if ((options & 0xF2) != 0) return Fail(index, "reserved option bits set");
    const bool rich = (options & 0x08) != 0;
    const bool phonetic = (options & 0x04) != 0;
    std::size_t runs = 0;
    std::size_t phonetic_size = 0;
    if (rich) {
      if (Available() < 2) return Fail(index, "run count cut by a record end");
      runs = Word();
    }
    if (phonetic) {
      if (Available() < 4) return Fail(index, "phonetic size cut by a record end");
      phonetic_size = Le32(pieces_[piece_].data, position_);
      position_ += 4;
    }
    std::u16string text;
    text.reserve(length);
    std::size_t left = length;
    std::size_t char_size = (options & 0x01) != 0 ? 2 : 1;
    while (left > 0) {
      if (Available() == 0) {
        // The characters go on in a CONTINUE that begins with its own
        // option byte.
        if (!NextPiece() || Available() == 0) return Fail(index, "runs past the table");
        const std::uint8_t continued = Byte();
        if ((continued & 0xFE) != 0) return Fail(index, "bad option byte after CONTINUE");
        // The width can change at each record border, so a string may begin with two-byte
        // characters and go on with one-byte ones.
        char_size = (continued & 0x01) != 0 ? 2 : 1;
        continue;
      }
      if (Available() < char_size) return Fail(index, "a two-byte character is cut");
      // Takes whole characters only. With 10 two-byte characters to read and 6 bytes left, it
      // takes 3 and leaves 7 for the next record; with 7 bytes left it also takes 3, and the odd
      // byte fails the check above on the next round.
      const std::size_t take = std::min(left, Available() / char_size);
      const std::span<const std::uint8_t> data = pieces_[piece_].data;
      for (std::size_t i = 0; i < take; ++i) {
        const std::size_t at = position_ + i * char_size;
        text.push_back(char_size == 2 ? static_cast<char16_t>(Le16(data, at))
                                      : static_cast<char16_t>(data[at]));
      }
      position_ += take * char_size;
      left -= take;
    }
    strings_.push_back(std::move(text));
    // The text is kept before the extra data is skipped, so a string whose runs are cut short
    // still appears in strings(). Each formatting run takes 4 bytes.
    return Skip(index, runs * 4 + phonetic_size);
  }

  // Formatting runs and phonetic data, which may cross records freely.
  bool Skip(std::uint32_t index, std::size_t count) {
    // No option byte is expected after a record border here; only split characters have one.
    while (count > 0) {
      if (Available() == 0 && !NextPiece()) return Fail(index, "extra data runs past the table");
      const std::size_t take = std::min(count, Available());
      position_ += take;
      count -= take;
    }
    return true;
  }

  std::vector<Piece> pieces_;
  Problems& problems_;
  std::size_t piece_ = 0;
  std::size_t position_ = 0;
  std::vector<StringStart> starts_;
  std::vector<std::u16string> strings_;
};

class BiffStream {
 public:
  BiffStream(std::span<const std::uint8_t> stream, Problems& problems, XlsReport& report)
      : stream_(stream), problems_(problems), report_(report) {}

  // Nothing else runs if the split fails, because the later steps rely on complete, properly
  // nested records. The total of references is compared last, as every worksheet adds to
  // label_sst_count_.
  void Check() {
    if (!SplitRecords()) return;
    CheckContinuePlacement();
    CheckGlobals();
    for (std::size_t s = 1; s < substreams_.size(); ++s) CheckSheet(substreams_[s], s == 1);
    if (sst_total_ && *sst_total_ != label_sst_count_) {
      problems_.Add("SST counts " + std::to_string(*sst_total_) + " references, the sheets hold " +
                    std::to_string(label_sst_count_));
    }
  }

 private:
  std::string At(const Record& record) const {
    return "record " + Hex(record.id) + " at " + Hex(record.offset);
  }

  // Cuts the stream into records and top-level substreams, BOF to EOF; what
  // follows the last substream must be zero padding.
  bool SplitRecords() {
    std::size_t position = 0;
    int depth = 0;
    std::vector<std::size_t> open;  // record indexes of unclosed BOFs
    while (position < stream_.size()) {
      // Zero padding is accepted only outside a substream. Inside one, zero bytes are read as
      // empty records with id 0, so a substream lacking its EOF is still noticed.
      if (depth == 0 && std::all_of(stream_.begin() + static_cast<std::ptrdiff_t>(position),
                                    stream_.end(), [](std::uint8_t b) { return b == 0; })) {
        break;
      }
      if (stream_.size() - position < kRecordHeaderSize) {
        problems_.Add("record header cut by the end of the stream at " + Hex(position));
        return false;
      }
      Record record;
      record.offset = position;
      record.id = Le16(stream_, position);
      const std::size_t size = Le16(stream_, position + 2);
      if (size > kMaxRecordData) {
        // An oversized record is reported but not fatal, since its length still tells where the
        // next one begins.
        problems_.Add(At(record) + " holds " + std::to_string(size) + " bytes, over 8224");
      }
      // Comparing with the bytes that remain, after the header is known to fit, avoids an addition
      // that could pass the end.
      if (stream_.size() - position - kRecordHeaderSize < size) {
        problems_.Add(At(record) + " runs past the end of the stream");
        return false;
      }
      record.data = stream_.subspan(position + kRecordHeaderSize, size);
      position += kRecordHeaderSize + size;
      if (record.id == kBof) {
        if (size != 16 || Le16(record.data, 0) != kBiff8) {
          problems_.Add(At(record) + " is not a BIFF8 BOF");
          return false;
        }
        ++depth;
        if (depth == 1) {
          // records_.size() is the index this BOF will get when it is appended at the end of the
          // loop; the index of the EOF is filled in when that record is met.
          substreams_.push_back({Le16(record.data, 2), record.offset, records_.size(), 0});
        }
        open.push_back(records_.size());
      } else if (depth == 0) {
        problems_.Add(At(record) + " stands outside any BOF-EOF substream");
        return false;
      }
      // Set after a BOF has raised the depth and before an EOF lowers it, so both carry the depth
      // of the substream they bound. Embedded substreams thus have depth 2 or more and are passed
      // over by the checks that want depth 1.
      record.depth = depth;
      if (record.id == kEof) {
        if (size != 0) problems_.Add(At(record) + ": EOF with data");
        // At least one BOF is open here, because a record at depth 0 that is not a BOF has already
        // ended the split.
        open.pop_back();
        --depth;
        if (depth == 0) substreams_.back().last = records_.size();
      }
      records_.push_back(record);
    }
    if (depth != 0) {
      problems_.Add("BOF at " + Hex(records_[open.back()].offset) + " has no EOF");
      return false;
    }
    // An empty stream, or one of zeros only, also ends here, as it has no substream at all. After
    // this check substreams_[0] can be used freely.
    if (substreams_.empty() || substreams_[0].offset != 0 || substreams_[0].type != kGlobalsType) {
      problems_.Add("the stream does not begin with the workbook globals");
      return false;
    }
    return true;
  }

  // Looking one record back is enough: a CONTINUE may follow another CONTINUE, and the first of
  // such a chain is tested against the record it extends.
  void CheckContinuePlacement() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (records_[i].id == kContinue && (i == 0 || !MayBeContinued(records_[i - 1].id))) {
        problems_.Add(At(records_[i]) + ": CONTINUE after a record that cannot continue");
      }
    }
  }

  // A string with a 1-byte (BOUNDSHEET) or 2-byte (FORMAT) length at
  // `at`; false when it does not end exactly with the record.
  static bool ReadRecordString(std::span<const std::uint8_t> data, std::size_t at, bool long_length,
                               std::u16string& text) {
    // The head is the length plus one option byte, whose lowest bit chooses two-byte characters.
    // For FORMAT, "0.00" in one-byte characters takes 2 + 3 + 4 = 9 bytes; for BOUNDSHEET,
    // "Sheet1" takes 6 + 2 + 6 = 14. Characters are appended, so the caller passes an empty
    // string.
    const std::size_t head = long_length ? 3 : 2;
    if (data.size() < at + head) return false;
    const std::size_t length = long_length ? Le16(data, at) : data[at];
    const bool wide = (data[at + head - 1] & 0x01) != 0;
    const std::size_t begin = at + head;
    if (data.size() != begin + length * (wide ? 2 : 1)) return false;
    for (std::size_t i = 0; i < length; ++i) {
      text.push_back(wide ? static_cast<char16_t>(Le16(data, begin + 2 * i))
                          : static_cast<char16_t>(data[begin + i]));
    }
    return true;
  }

  // Fonts, formats and BOUNDSHEETs are only collected in the loop and checked after it, when their
  // counts are complete. The SST is checked as it is met, since a following EXTSST needs its
  // string positions.
  void CheckGlobals() {
    const Substream& globals = substreams_[0];
    std::size_t fonts = 0;
    std::map<std::uint16_t, bool> formats;  // index, is a date format
    std::vector<std::size_t> bound_sheets;  // record indexes
    for (std::size_t i = globals.first; i <= globals.last; ++i) {
      const Record& record = records_[i];
      if (record.depth != 1) continue;
      switch (record.id) {
        case kFont:
          ++fonts;
          break;
        case kFormat: {
          std::u16string code;
          if (!ReadRecordString(record.data, 2, true, code)) {
            problems_.Add(At(record) + ": FORMAT string does not fill the record");
            // The index stays undefined after a malformed FORMAT, so an XF that uses it as a
            // custom format is reported as well.
            break;
          }
          formats[Le16(record.data, 0)] = IsDateFormatCode(code);
          break;
        }
        case kXf:
          if (record.data.size() != 20) {
            problems_.Add(At(record) + ": XF is not 20 bytes");
            break;
          }
          xfs_.push_back({Le16(record.data, 0), Le16(record.data, 2)});
          break;
        case kBoundSheet:
          bound_sheets.push_back(i);
          break;
        case kSst:
          CheckSst(i);
          break;
        case kExtSst:
          CheckExtSst(record);
          break;
        default:
          break;
      }
    }
    CheckXfs(fonts, formats);
    CheckBoundSheets(bound_sheets);
  }

  void CheckXfs(std::size_t fonts, const std::map<std::uint16_t, bool>& formats) {
    // Font index 4 does not exist; the fifth FONT record has index 5.
    const std::size_t font_end = fonts > 4 ? fonts + 1 : fonts;
    for (std::size_t i = 0; i < xfs_.size(); ++i) {
      const Xf& xf = xfs_[i];
      // With 5 FONT records font_end is 6, so the indexes 0 to 3 and 5 are valid; with 4 records
      // only 0 to 3 are.
      if (xf.font == 4 || xf.font >= font_end) {
        problems_.Add("XF " + std::to_string(i) + " names font " + std::to_string(xf.font));
      }
      const auto format = formats.find(xf.format);
      if (xf.format >= kFirstCustomFormat && format == formats.end()) {
        problems_.Add("XF " + std::to_string(i) + " names the undefined number format " +
                      std::to_string(xf.format));
      }
      // Runs once for each XF, faulty or not, so xf_is_date_ keeps the same indexes as xfs_. A
      // FORMAT record in the workbook wins over the built-in meaning of its index.
      xf_is_date_.push_back(format != formats.end() ? format->second
                                                    : IsBuiltInDateFormat(xf.format));
    }
  }

  void CheckBoundSheets(const std::vector<std::size_t>& bound_sheets) {
    if (bound_sheets.size() != substreams_.size() - 1) {
      problems_.Add(std::to_string(bound_sheets.size()) + " BOUNDSHEET records for " +
                    std::to_string(substreams_.size() - 1) + " sheet substreams");
    }
    for (std::size_t s = 0; s < bound_sheets.size(); ++s) {
      const Record& record = records_[bound_sheets[s]];
      std::u16string name;
      if (record.data.size() < 6 || !ReadRecordString(record.data, 6, false, name) ||
          name.empty() || name.size() > 31) {
        problems_.Add(At(record) + ": BOUNDSHEET name is malformed");
        continue;
      }
      const std::uint32_t offset = Le32(record.data, 0);
      // BOUNDSHEETs must come in the order of the sheet substreams: number s belongs to substream
      // s + 1, as number 0 is the globals. Byte 5 is the sheet type; 0 stands for a worksheet and
      // then the BOF must agree, while for other types only the offset is compared.
      const bool points_at_sheet =
          s + 1 < substreams_.size() && substreams_[s + 1].offset == offset &&
          (record.data[5] != 0 || substreams_[s + 1].type == kWorksheetType);
      if (!points_at_sheet) {
        problems_.Add(At(record) + ": BOUNDSHEET offset " + Hex(offset) +
                      " is not the BOF of sheet " + std::to_string(s));
      }
    }
  }

  void CheckSst(std::size_t index) {
    const Record& sst = records_[index];
    if (sst.data.size() < 8) {
      problems_.Add(At(sst) + ": SST shorter than its counts");
      return;
    }
    std::vector<SstReader::Piece> pieces = {{sst.offset, sst.data}};
    for (std::size_t i = index + 1; i < records_.size() && records_[i].id == kContinue; ++i) {
      pieces.push_back({records_[i].offset, records_[i].data});
    }
    // The counts are stored before the strings are read, so that string indexes in the sheets can
    // still be checked when the table itself is broken. sst_starts_ is set only after a complete
    // read.
    sst_total_ = Le32(sst.data, 0);
    sst_unique_ = Le32(sst.data, 4);
    SstReader reader(std::move(pieces), problems_);
    if (reader.Read(*sst_unique_)) sst_starts_ = reader.starts();
  }

  // EXTSST: strings per bucket (at least 8), then per bucket the stream
  // offset of its first string and that string's offset in its record.
  void CheckExtSst(const Record& record) {
    if (!sst_starts_) return;  // no readable SST before it: reported there
    if (record.data.size() < 2 || (record.data.size() - 2) % 8 != 0) {
      problems_.Add(At(record) + ": EXTSST length");
      return;
    }
    const std::uint16_t per_bucket = Le16(record.data, 0);
    const std::size_t buckets = (record.data.size() - 2) / 8;
    // The first test also protects the division from a bucket size of 0. The count is rounded up:
    // 20 strings in buckets of 8 need (20 + 7) / 8 = 3.
    if (per_bucket < 8 ||
        buckets != (sst_starts_->size() + per_bucket - 1) / std::size_t{per_bucket}) {
      problems_.Add(At(record) + ": EXTSST has " + std::to_string(buckets) + " buckets of " +
                    std::to_string(per_bucket) + " for " + std::to_string(sst_starts_->size()) +
                    " strings");
      return;
    }
    for (std::size_t b = 0; b < buckets; ++b) {
      // The bucket count was just matched to the string count, so this index is in range: for 20
      // strings in 3 buckets of 8 it reaches 0, 8 and 16.
      const SstReader::StringStart& start = (*sst_starts_)[b * per_bucket];
      if (Le32(record.data, 2 + 8 * b) != start.stream_offset ||
          Le16(record.data, 6 + 8 * b) != start.offset_in_record) {
        problems_.Add(At(record) + ": EXTSST bucket " + std::to_string(b) +
                      " does not point at its first string");
      }
    }
  }

  struct Xf {
    std::uint16_t font;
    std::uint16_t format;
  };
  // The end values are one past the last used row and column, so an all-zero range is empty.
  struct Dimensions {
    std::uint32_t first_row = 0, end_row = 0, first_column = 0, end_column = 0;
  };

  void CheckSheet(const Substream& sheet, bool first_sheet) {
    if (sheet.type != kWorksheetType) return;  // charts and macro sheets hold no cells here
    std::optional<Dimensions> dimensions;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> previous;  // last cell, row and column
    std::map<std::size_t, std::uint16_t> ids_at;  // record offset -> id, for INDEX and DBCELL
    // Collected before the main pass because an INDEX points forward to DBCELL records that have
    // not been visited yet.
    for (std::size_t i = sheet.first; i <= sheet.last; ++i) {
      if (records_[i].depth == 1) ids_at[records_[i].offset] = records_[i].id;
    }
    std::size_t db_cells = 0;
    const Record* index_record = nullptr;

    // Every cell record comes through here, one call per cell, so that bounds, order and format
    // are judged alike for all kinds.
    const auto cell = [&](const Record& record, std::uint32_t row, std::uint32_t column,
                          std::uint16_t xf, SheetCell value) {
      if (!dimensions) {
        problems_.Add(At(record) + ": cell before DIMENSIONS");
        // An empty range stands in from now on, so "before DIMENSIONS" is reported once per sheet;
        // cells until the real record are then reported as outside the range.
        dimensions = Dimensions{};
      }
      if (column >= kMaxColumns || row < dimensions->first_row || row >= dimensions->end_row ||
          column < dimensions->first_column || column >= dimensions->end_column) {
        problems_.Add(At(record) + ": cell (" + std::to_string(row) + ", " +
                      std::to_string(column) + ") outside DIMENSIONS");
      }
      const std::pair<std::uint32_t, std::uint32_t> place{row, column};
      // Cells must rise strictly by row and then by column, so a second cell in the same place is
      // reported too.
      if (previous && place <= *previous) {
        problems_.Add(At(record) + ": cell (" + std::to_string(row) + ", " +
                      std::to_string(column) + ") out of row and column order");
      }
      previous = place;
      if (xf >= xfs_.size()) {
        problems_.Add(At(record) + ": XF index " + std::to_string(xf) + " undefined");
      } else if (value.type == CellType::Number) {
        // Whether a number is a date lies only in its format, so the flag comes from the XF. The
        // bounds check just above covers xf_is_date_ as well.
        value.date = xf_is_date_[xf];
      }
      if (first_sheet) {
        value.row = row;
        value.column = column;
        value.record = record.id;
        value.xf = xf;
        report_.cells.push_back(value);
      }
    };

    for (std::size_t i = sheet.first; i <= sheet.last; ++i) {
      const Record& record = records_[i];
      if (record.depth != 1) continue;
      const std::span<const std::uint8_t> data = record.data;
      // A record of the wrong length is reported and skipped, because the reads that follow use
      // fixed offsets into its data.
      const auto length_is = [&](bool fits) {
        if (!fits) problems_.Add(At(record) + ": wrong length " + std::to_string(data.size()));
        return fits;
      };
      switch (record.id) {
        case kDimensions: {
          if (!length_is(data.size() == 14)) break;
          if (dimensions) problems_.Add(At(record) + ": second DIMENSIONS");
          dimensions = Dimensions{Le32(data, 0), Le32(data, 4), Le16(data, 8), Le16(data, 10)};
          // As the ends are exclusive, 65536 rows and 256 columns are still allowed.
          if (dimensions->first_row > dimensions->end_row || dimensions->end_row > kMaxRows ||
              dimensions->first_column > dimensions->end_column ||
              dimensions->end_column > kMaxColumns) {
            problems_.Add(At(record) + ": DIMENSIONS range is impossible");
          }
          break;
        }
        case kLabelSst: {
          if (!length_is(data.size() == 10)) break;
          SheetCell value{.type = CellType::Text, .string_index = Le32(data, 6)};
          // Counted even if the index turns out to be wrong, because the SST total counts
          // references and not valid ones.
          ++label_sst_count_;
          if (sst_unique_ && value.string_index >= *sst_unique_) {
            problems_.Add(At(record) + ": string index beyond the SST");
          } else if (!sst_unique_) {
            problems_.Add(At(record) + ": LABELSST without an SST");
          }
          cell(record, Le16(data, 0), Le16(data, 2), Le16(data, 4), value);
          break;
        }
        case kNumber: {
          if (!length_is(data.size() == 14)) break;
          const double number = std::bit_cast<double>(Le64(data, 6));
          cell(record, Le16(data, 0), Le16(data, 2), Le16(data, 4),
               {.type = CellType::Number, .number = number});
          break;
        }
        case kRk:
          if (!length_is(data.size() == 10)) break;
          cell(record, Le16(data, 0), Le16(data, 2), Le16(data, 4),
               {.type = CellType::Number, .number = DecodeRk(Le32(data, 6))});
          break;
        case kMulRk:
        case kMulBlank: {
          // Each cell is a 2-byte XF index, followed in MULRK by a 4-byte RK value. The other 6
          // bytes are the row, the first column and, at the very end, the last column; at least
          // two cells are required. A MULRK of 24 bytes holds (24 - 6) / 6 = 3 cells, so with
          // first column 2 its last column must be 4.
          const std::size_t each = record.id == kMulRk ? 6 : 2;
          if (!length_is(data.size() >= 6 + 2 * each && (data.size() - 6) % each == 0)) break;
          const std::size_t count = (data.size() - 6) / each;
          const std::uint32_t first = Le16(data, 2);
          if (Le16(data, data.size() - 2) != first + count - 1) {
            problems_.Add(At(record) + ": last column does not match the cell count");
          }
          for (std::size_t c = 0; c < count; ++c) {
            const std::size_t at = 4 + each * c;
            const SheetCell value =
                record.id == kMulRk
                    ? SheetCell{.type = CellType::Number, .number = DecodeRk(Le32(data, at + 2))}
                    : SheetCell{.type = CellType::Blank};
            cell(record, Le16(data, 0), static_cast<std::uint32_t>(first + c), Le16(data, at),
                 value);
          }
          break;
        }
        case kBlank:
          if (!length_is(data.size() == 6)) break;
          cell(record, Le16(data, 0), Le16(data, 2), Le16(data, 4), {.type = CellType::Blank});
          break;
        // The values of these kinds are not decoded; the cells count for place, order and format
        // and are passed on as Other.
        case kLabel:
        case kBoolErr:
        case kFormula:
          if (!length_is(data.size() >= 8)) break;
          cell(record, Le16(data, 0), Le16(data, 2), Le16(data, 4), {.type = CellType::Other});
          break;
        case kRow:
          if (!length_is(data.size() == 16)) break;
          if (Le16(data, 2) > Le16(data, 4) || Le16(data, 4) > kMaxColumns) {
            problems_.Add(At(record) + ": ROW column range is impossible");
          }
          break;
        case kIndex:
          if (!length_is(data.size() >= 16 && (data.size() - 16) % 4 == 0)) break;
          index_record = &record;
          if (Le32(data, 4) > Le32(data, 8) || Le32(data, 8) > kMaxRows) {
            problems_.Add(At(record) + ": INDEX row range is impossible");
          }
          for (std::size_t at = 16; at < data.size(); at += 4) {
            // INDEX holds offsets from the start of the stream, the same kind as the keys of
            // ids_at.
            const auto target = ids_at.find(Le32(data, at));
            if (target == ids_at.end() || target->second != kDbCell) {
              problems_.Add(At(record) + ": INDEX offset " + Hex(Le32(data, at)) +
                            " is no DBCELL of this sheet");
            }
          }
          break;
        case kDbCell: {
          if (!length_is(data.size() >= 4 && data.size() % 2 == 0)) break;
          ++db_cells;
          const std::uint32_t back = Le32(data, 0);
          // DBCELL stores a distance backwards from its own header: at offset 5000 with a distance
          // of 800, a ROW must start at 4200. A distance larger than the record's offset would
          // wrap, so it counts as not found.
          const auto target =
              back <= record.offset ? ids_at.find(record.offset - back) : ids_at.end();
          if (target == ids_at.end() || target->second != kRow) {
            problems_.Add(At(record) + ": DBCELL does not point back at a ROW");
          }
          break;
        }
        default:
          break;
      }
    }
    if (!dimensions) problems_.Add("sheet at " + Hex(sheet.offset) + " has no DIMENSIONS");
    // Compared after the pass, when all DBCELLs are counted. index_record is set only after its
    // length check, so subtracting 16 cannot wrap.
    if (index_record != nullptr && (index_record->data.size() - 16) / 4 != db_cells) {
      problems_.Add(At(*index_record) + ": INDEX lists " +
                    std::to_string((index_record->data.size() - 16) / 4) + " of " +
                    std::to_string(db_cells) + " DBCELL records");
    }
  }

  std::span<const std::uint8_t> stream_;
  Problems& problems_;
  XlsReport& report_;
  std::vector<Record> records_;
  std::vector<Substream> substreams_;
  std::vector<Xf> xfs_;
  std::vector<bool> xf_is_date_;
  // Both counts stay empty while no SST with its 8-byte head was found, which is how a LABELSST
  // without a table is recognised.
  std::optional<std::uint32_t> sst_total_;
  std::optional<std::uint32_t> sst_unique_;
  std::optional<std::vector<SstReader::StringStart>> sst_starts_;
  std::uint32_t label_sst_count_ = 0;
};

}  // namespace

std::string XlsReport::Summary() const {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  return text;
}

XlsReport CheckWorkbookStream(std::span<const std::uint8_t> stream) {
  XlsReport report;
  Problems problems(report.problems);
  BiffStream(stream, problems, report).Check();
  if (!report.ok()) report.cells.clear();
  return report;
}

// Splits records without checking nesting, ids or the size limit, starting at `offset`, which must
// be the start of a record header. It ends after the first EOF, which is included, even if that
// EOF closes an embedded substream. Records before a break are kept, and their data points into
// `stream`.
RecordList ReadRecords(std::span<const std::uint8_t> stream, std::size_t offset) {
  RecordList list;
  Problems problems(list.problems);
  while (offset < stream.size()) {
    if (stream.size() - offset < kRecordHeaderSize) {
      problems.Add("record header cut by the end of the stream at " + Hex(offset));
      break;
    }
    const std::uint16_t id = Le16(stream, offset);
    const std::size_t size = Le16(stream, offset + 2);
    if (stream.size() - offset - kRecordHeaderSize < size) {
      problems.Add("record " + Hex(id) + " at " + Hex(offset) + " runs past the end of the stream");
      break;
    }
    list.records.push_back({offset, id, stream.subspan(offset + kRecordHeaderSize, size)});
    offset += kRecordHeaderSize + size;
    if (id == kEof) break;
  }
  return list;
}

// `index` is a position in `records`, not a stream offset. The CONTINUE records directly after the
// SST are joined to it, so the list has to hold them too.
SharedStrings ReadSharedStrings(std::span<const BiffRecord> records, std::size_t index) {
  SharedStrings table;
  Problems problems(table.problems);
  if (index >= records.size() || records[index].id != kSst || records[index].data.size() < 8) {
    problems.Add("no SST record with its counts at record " + std::to_string(index));
    return table;
  }
  std::vector<SstReader::Piece> pieces = {{records[index].offset, records[index].data}};
  for (std::size_t i = index + 1; i < records.size() && records[i].id == kContinue; ++i) {
    pieces.push_back({records[i].offset, records[i].data});
  }
  table.references = Le32(records[index].data, 0);
  SstReader reader(std::move(pieces), problems);
  // The result can be ignored, as a failure is already noted in the table's problems; the strings
  // read before it are still returned.
  reader.Read(Le32(records[index].data, 4));
  table.strings = std::move(reader.strings());
  return table;
}

XlsReport CheckXlsFile(std::span<const std::uint8_t> file) {
  XlsReport report;
  Problems problems(report.problems);
  const std::optional<std::vector<std::uint8_t>> stream =
      detail::ReadWorkbookStream(file, problems);
  // Faults in the container do not stop the record check as long as the stream was found, so one
  // report can hold both kinds.
  if (stream) BiffStream(*stream, problems, report).Check();
  if (!report.ok()) report.cells.clear();
  return report;
}

}  // namespace tabwerk::xls_check
