/*
 * Parses a compound document held in memory, returns the bytes of its Workbook stream and records
 * structural problems as findings. Control runs in a fixed order: header, FAT sector ids, FAT,
 * directory, Workbook chain. Each step relies on bounds and tables that the one before has
 * established. All steps share a table of sector owners, so a sector used twice is noticed
 * wherever the second use turns up. A problem that leaves the later reads possible is only noted,
 * while one that would make them meaningless ends the read without a stream.
 */
#include "structure_checks/compound_document_check.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tabwerk::xls_check::detail {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kHeaderSize = 512;
// 512 / 4 = 128 ids, so one FAT sector maps 128 sectors, or 65536 bytes of the file.
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderDifatEntries = 109;
// Ids above this are special values. Chain() lets the value itself pass, but Claim() then refuses
// it, because sector_count_ is capped at this number.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// Has the same bits as kFreeSector but is used for directory links, which are entry indexes and
// not sector ids.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kMiniStreamCutoff = 4096;

enum class EntryType : std::uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

// One decoded directory slot. The type stays a raw byte so that unknown values can be reported. An
// unused slot keeps the defaults below, and an entry with a bad name length keeps an empty name,
// so it cannot match "Workbook".
struct DirectoryEntry {
  std::u16string name;
  std::uint8_t type = 0;
  std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

// Folds a to z only, which is enough for comparing with an ASCII name. The sizes are compared
// first because std::equal reads as many characters from `b` as `a` has.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

// Good for one read: the id lists and the FAT are appended to, not reset. The file's bytes and the
// findings are borrowed and must outlive the object.
class CompoundDocument {
 public:
  CompoundDocument(std::span<const std::uint8_t> file, Problems& problems)
      : file_(file), problems_(problems) {}

  // The Workbook stream, or nothing when the container is too broken to
  // find it.
  std::optional<std::vector<std::uint8_t>> ReadWorkbookStream() {
    // ReadFat() must not run after a failed ReadHeader(), which sets the sector count, the owner
    // table and the chain starts it uses.
    if (!ReadHeader() || !ReadFat()) return std::nullopt;
    const std::optional<std::vector<DirectoryEntry>> entries = ReadDirectory();
    if (!entries) return std::nullopt;
    return ReadWorkbook(*entries);
  }

  // After a failed read these three hold whatever was gathered up to that point, which may be
  // nothing or only a part.
  const std::vector<std::uint32_t>& fat_sector_ids() const { return fat_sector_ids_; }
  const std::vector<std::uint32_t>& difat_sector_ids() const { return difat_sector_ids_; }
  const std::vector<std::uint32_t>& fat() const { return fat_; }

 private:
  // What a sector is used for, to find sectors that two chains share.
  enum class Owner : std::uint8_t { kNone, kFat, kDifat, kDirectory, kMiniFat, kStream };

  // Sector 0 follows the header directly, so sector 3 starts at 512 + 3 * 512 = 2048. The id is
  // not checked here; callers pass ids that Claim() has accepted.
  std::span<const std::uint8_t> Sector(std::uint32_t id) const {
    return file_.subspan(kHeaderSize + std::size_t{id} * kSectorSize, kSectorSize);
  }

  // Takes a sector for one use, or reports why it cannot. As a sector is never given out twice, a
  // chain that loops back on itself fails at its first repeated sector, so following a chain
  // always ends.
  bool Claim(std::uint32_t id, Owner owner, const std::string& what) {
    if (id >= sector_count_) {
      problems_.Add(what + ": sector " + Hex(id) + " lies outside the file");
      return false;
    }
    if (owners_[id] != Owner::kNone) {
      problems_.Add(what + ": sector " + std::to_string(id) + " is already in use");
      return false;
    }
    owners_[id] = owner;
    return true;
  }

  bool ReadHeader() {
    static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The header alone must be complete for the fixed offsets read below; the last one, DIFAT
    // entry 108, ends at 0x4C + 4 * 109 = 512.
    if (file_.size() < kHeaderSize + kSectorSize) {
      problems_.Add("file of " + std::to_string(file_.size()) +
                    " bytes is too short for a compound document");
      return false;
    }
    if (!std::equal(std::begin(kSignature), std::end(kSignature), file_.begin())) {
      problems_.Add("compound document signature missing");
      return false;
    }
    // The sector size is a constant here (2^9 = 512), so with another shift every sector offset
    // would be wrong and reading stops.
    if (Le16(file_, 0x1A) != 3 || Le16(file_, 0x1E) != 9) {
      problems_.Add("not a version 3 compound document with 512-byte sectors (version " +
                    std::to_string(Le16(file_, 0x1A)) + ", sector shift " +
                    std::to_string(Le16(file_, 0x1E)) + ")");
      return false;
    }
    // These fields do not change where regular sectors lie, so wrong values are noted and reading
    // goes on.
    if (Le16(file_, 0x1C) != 0xFFFE) problems_.Add("byte order mark is not 0xFFFE");
    if (Le16(file_, 0x20) != 6) problems_.Add("mini sector shift is not 6");
    if (Le16(file_, 0x22) != 0 || Le32(file_, 0x24) != 0 || Le32(file_, 0x28) != 0) {
      problems_.Add("reserved header fields or directory sector count not zero");
    }
    if (Le32(file_, 0x38) != kMiniStreamCutoff) problems_.Add("mini stream cutoff is not 4096");
    // A partial last sector is refused: 1536 bytes give two sectors, but 1600 bytes leave 1088 %
    // 512 = 64 over.
    if ((file_.size() - kHeaderSize) % kSectorSize != 0) {
      problems_.Add("file size " + std::to_string(file_.size()) +
                    " is not a whole number of sectors");
      return false;
    }
    // The cap keeps valid ids below the special values and makes the narrowing cast lossless.
    sector_count_ = static_cast<std::uint32_t>(
        std::min<std::size_t>((file_.size() - kHeaderSize) / kSectorSize, kMaxRegularSector));
    owners_.assign(sector_count_, Owner::kNone);
    fat_sector_count_ = Le32(file_, 0x2C);
    first_directory_sector_ = Le32(file_, 0x30);
    first_mini_fat_sector_ = Le32(file_, 0x3C);
    mini_fat_sector_count_ = Le32(file_, 0x40);
    first_difat_sector_ = Le32(file_, 0x44);
    difat_sector_count_ = Le32(file_, 0x48);
    return true;
  }

  // The FAT sector ids from the header and the DIFAT chain.
  bool ReadFatSectorIds(std::vector<std::uint32_t>& ids) {
    // Bounding the announced count by the file's real size also bounds how far `ids` can grow.
    if (fat_sector_count_ == 0 || fat_sector_count_ > sector_count_) {
      problems_.Add("FAT sector count " + std::to_string(fat_sector_count_) +
                    " does not fit a file of " + std::to_string(sector_count_) + " sectors");
      return false;
    }
    // The first 109 ids stand in the header. With a count of 2, slots 0 and 1 are taken and slots
    // 2 to 108 must be free. The ids themselves are checked later, when ReadFat() claims them.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
      const std::uint32_t id = Le32(file_, 0x4C + 4 * std::size_t{i});
      if (i < fat_sector_count_) {
        ids.push_back(id);
      } else if (id != kFreeSector) {
        problems_.Add("header DIFAT entry " + std::to_string(i) + " beyond the FAT is not free");
      }
    }
    const bool needs_difat = fat_sector_count_ > kHeaderDifatEntries;
    if (!needs_difat) {
      // Only noted: the header has already supplied all the ids, so the DIFAT chain is not
      // followed.
      if (difat_sector_count_ != 0 || first_difat_sector_ != kEndOfChain) {
        problems_.Add("DIFAT sectors announced for a FAT that fits the header");
      }
      return true;
    }
    std::uint32_t difat = first_difat_sector_;
    // The announced count limits the loop, and Claim() ends it earlier if the chain leaves the
    // file or repeats a sector.
    for (std::uint32_t d = 0; d < difat_sector_count_; ++d) {
      if (!Claim(difat, Owner::kDifat, "DIFAT chain")) return false;
      difat_sector_ids_.push_back(difat);
      const std::span<const std::uint8_t> sector = Sector(difat);
      // The last of the 128 slots is the link to the next DIFAT sector, so only 127 hold FAT
      // sector ids.
      for (std::uint32_t i = 0; i + 1 < kIdsPerSector; ++i) {
        const std::uint32_t id = Le32(sector, 4 * std::size_t{i});
        // For 300 FAT sectors the header gives 109, the first DIFAT sector 127 and the second the
        // last 64; its other 63 slots must be free.
        if (ids.size() < fat_sector_count_) {
          ids.push_back(id);
        } else if (id != kFreeSector) {
          problems_.Add("DIFAT sector " + std::to_string(difat) + " lists more FAT sectors");
        }
      }
      difat = Le32(sector, kSectorSize - 4);
    }
    if (difat != kEndOfChain) problems_.Add("DIFAT chain does not end after its announced count");
    // Only too few ids can get here, since none is added past the count. The FAT would then have a
    // gap, so this is fatal.
    if (ids.size() != fat_sector_count_) {
      problems_.Add("DIFAT lists " + std::to_string(ids.size()) + " FAT sectors of " +
                    std::to_string(fat_sector_count_));
      return false;
    }
    return true;
  }

  bool ReadFat() {
    std::vector<std::uint32_t>& fat_ids = fat_sector_ids_;
    if (!ReadFatSectorIds(fat_ids)) return false;
    // All ids are claimed before any FAT sector is read, which keeps Sector() below within the
    // file and catches duplicates and overlaps with the DIFAT.
    for (const std::uint32_t id : fat_ids) {
      if (!Claim(id, Owner::kFat, "FAT")) return false;
    }
    // Two FAT sectors map 256 sectors, so a file of 257 fails. Past this check fat_ ends up with
    // exactly one entry per sector, and Chain() can index it with any claimed id. The product is
    // 64-bit so that it cannot wrap.
    if (std::uint64_t{fat_sector_count_} * kIdsPerSector < sector_count_) {
      problems_.Add("FAT of " + std::to_string(fat_sector_count_) + " sectors cannot map " +
                    std::to_string(sector_count_) + " sectors");
      return false;
    }
    fat_.reserve(sector_count_);
    bool beyond_reported = false;
    for (const std::uint32_t id : fat_ids) {
      const std::span<const std::uint8_t> sector = Sector(id);
      for (std::uint32_t i = 0; i < kIdsPerSector; ++i) {
        const std::uint32_t next = Le32(sector, 4 * std::size_t{i});
        if (fat_.size() < sector_count_) {
          fat_.push_back(next);
        } else if (next != kFreeSector && !beyond_reported) {
          problems_.Add("FAT entry for sector " + std::to_string(fat_.size()) +
                        " beyond the end of the file is not free");
          beyond_reported = true;
        }
      }
    }
    // The FAT and DIFAT sectors carry their marks, and nothing else does.
    for (std::uint32_t id = 0; id < sector_count_; ++id) {
      const bool fat = owners_[id] == Owner::kFat;
      const bool difat = owners_[id] == Owner::kDifat;
      // Each inequality works both ways: it catches a FAT or DIFAT sector without its mark, and
      // the mark on a sector used for something else.
      if (fat != (fat_[id] == kFatSector) || difat != (fat_[id] == kDifatSector)) {
        problems_.Add("FAT entry of sector " + std::to_string(id) + " (" + Hex(fat_[id]) +
                      ") does not match its use");
      }
    }
    return true;
  }

  // The sectors of the chain that starts at `first`, claimed for `owner`.
  std::optional<std::vector<std::uint32_t>> Chain(std::uint32_t first, Owner owner,
                                                  const std::string& what) {
    // A start of kEndOfChain gives an empty chain, not a failure. When a chain breaks, the sectors
    // claimed up to there stay claimed.
    std::vector<std::uint32_t> chain;
    std::uint32_t id = first;
    while (id != kEndOfChain) {
      if (id > kMaxRegularSector) {
        problems_.Add(what + ": chain reaches the special value " + Hex(id));
        return std::nullopt;
      }
      if (!Claim(id, owner, what)) return std::nullopt;
      chain.push_back(id);
      // Safe to index only because Claim() has just checked the id against sector_count_.
      id = fat_[id];
    }
    return chain;
  }

  // Joins whole sectors in chain order, so the result is a multiple of 512 bytes and may run past
  // the stream's real end.
  std::vector<std::uint8_t> Gather(const std::vector<std::uint32_t>& chain) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(chain.size() * kSectorSize);
    for (const std::uint32_t id : chain) {
      const std::span<const std::uint8_t> sector = Sector(id);
      bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    return bytes;
  }

  std::optional<std::vector<DirectoryEntry>> ReadDirectory() {
    const std::optional<std::vector<std::uint32_t>> chain =
        Chain(first_directory_sector_, Owner::kDirectory, "directory");
    if (!chain) return std::nullopt;
    if (chain->empty()) {
      problems_.Add("directory chain is empty");
      return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes = Gather(*chain);
    std::vector<DirectoryEntry> entries;
    // A sector holds 512 / 128 = 4 entries, so the last slice is always complete.
    for (std::size_t base = 0; base < bytes.size(); base += kDirectoryEntrySize) {
      const std::span<const std::uint8_t> raw(bytes.data() + base, kDirectoryEntrySize);
      const std::size_t index = entries.size();
      DirectoryEntry& entry = entries.emplace_back();
      entry.type = raw[0x42];
      // Unused slots stay in the list, because tree links are indexes that count them too.
      if (entry.type == static_cast<std::uint8_t>(EntryType::kUnused)) continue;
      const std::uint16_t name_bytes = Le16(raw, 0x40);
      // The length is in bytes and includes the closing zero: "Workbook" has 8 characters and a
      // length of 18. The range tests come first so that the terminator is read inside the 64-byte
      // name field.
      if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0 ||
          Le16(raw, name_bytes - 2u) != 0) {
        problems_.Add("directory entry " + std::to_string(index) + " has a bad name length");
      } else {
        for (std::size_t i = 0; i + 2 < name_bytes; i += 2) {
          entry.name.push_back(static_cast<char16_t>(Le16(raw, i)));
        }
      }
      if (entry.type != static_cast<std::uint8_t>(EntryType::kStorage) &&
          entry.type != static_cast<std::uint8_t>(EntryType::kStream) &&
          entry.type != static_cast<std::uint8_t>(EntryType::kRoot)) {
        problems_.Add("directory entry " + std::to_string(index) + " has type " +
                      std::to_string(entry.type));
      }
      if (raw[0x43] > 1) problems_.Add("directory entry " + std::to_string(index) + " colour");
      entry.left = Le32(raw, 0x44);
      entry.right = Le32(raw, 0x48);
      entry.child = Le32(raw, 0x4C);
      entry.start = Le32(raw, 0x74);
      entry.size = Le64(raw, 0x78);
    }
    // Entry 0 exists, as the chain has at least one sector. The walk starts from its child, so
    // without a root there is nothing to follow.
    if (entries[0].type != static_cast<std::uint8_t>(EntryType::kRoot)) {
      problems_.Add("directory entry 0 is not the root entry");
      return std::nullopt;
    }
    if (!WalkTree(entries)) return std::nullopt;
    return entries;
  }

  // Every entry is reached once from the root, through valid links only.
  bool WalkTree(const std::vector<DirectoryEntry>& entries) {
    // Entries are marked on first arrival, so a cycle or an entry with two parents shows up as a
    // second arrival. An explicit stack keeps a long sibling chain from deepening the call stack.
    std::vector<bool> reached(entries.size(), false);
    reached[0] = true;
    std::vector<std::uint32_t> pending = {entries[0].child};
    while (!pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      if (index == kNoStream) continue;
      // The range test must stay first, as the others index with the value. Unused slots and a
      // second root are not valid targets.
      if (index >= entries.size() || reached[index] ||
          entries[index].type == static_cast<std::uint8_t>(EntryType::kUnused) ||
          entries[index].type == static_cast<std::uint8_t>(EntryType::kRoot)) {
        problems_.Add("directory tree links to entry " + Hex(index) + " wrongly");
        return false;
      }
      reached[index] = true;
      const DirectoryEntry& entry = entries[index];
      pending.push_back(entry.left);
      pending.push_back(entry.right);
      if (entry.type == static_cast<std::uint8_t>(EntryType::kStorage)) {
        pending.push_back(entry.child);
      } else if (entry.child != kNoStream) {
        problems_.Add("stream entry " + std::to_string(index) + " has a child");
      }
    }
    // Orphaned entries are noted but do not fail the walk, since the entries that were reached
    // still form a tree.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!reached[i] && entries[i].type != static_cast<std::uint8_t>(EntryType::kUnused)) {
        problems_.Add("directory entry " + std::to_string(i) + " is not in the tree");
      }
    }
    return true;
  }

  std::optional<std::vector<std::uint8_t>> ReadWorkbook(
      const std::vector<DirectoryEntry>& entries) {
    // The mini stream and its allocation table belong to no other chain.
    if (first_mini_fat_sector_ != kEndOfChain || mini_fat_sector_count_ != 0) {
      // Claimed before the Workbook chain, so that a sector shared with it is reported there as
      // already in use. A broken mini FAT or mini stream is noted and does not stop the read.
      const auto mini_fat = Chain(first_mini_fat_sector_, Owner::kMiniFat, "mini FAT");
      if (mini_fat && mini_fat->size() != mini_fat_sector_count_) {
        problems_.Add("mini FAT chain length differs from its count");
      }
    }
    if (entries[0].start != kEndOfChain || entries[0].size != 0) {
      Chain(entries[0].start, Owner::kStream, "mini stream");
    }
    const DirectoryEntry* workbook = nullptr;
    // Root-level entries are those reached from the root's child through
    // sibling links; the tree walk proved that they form a tree.
    std::vector<std::uint32_t> pending = {entries[0].child};
    // Children of storages are not followed, so a "Workbook" inside a nested storage is not found.
    // No visited marks are needed after WalkTree(). If several names match, the last one visited
    // is kept.
    while (!pending.empty()) {
      const std::uint32_t index = pending.back();
      pending.pop_back();
      if (index == kNoStream) continue;
      const DirectoryEntry& entry = entries[index];
      if (SameNameIgnoringCase(entry.name, u"Workbook")) workbook = &entry;
      pending.push_back(entry.left);
      pending.push_back(entry.right);
    }
    if (workbook == nullptr || workbook->type != static_cast<std::uint8_t>(EntryType::kStream)) {
      problems_.Add("no Workbook stream in the root storage");
      return std::nullopt;
    }
    // A stream below the cutoff lives in the mini stream, where its start is not a regular sector
    // id, so following it through the FAT would give wrong bytes.
    if (workbook->size < kMiniStreamCutoff || workbook->size > 0x80000000u) {
      problems_.Add("Workbook stream size " + std::to_string(workbook->size) +
                    " is outside 4096 to 2^31 (mini streams are not checked)");
      return std::nullopt;
    }
    const std::optional<std::vector<std::uint32_t>> chain =
        Chain(workbook->start, Owner::kStream, "Workbook stream");
    if (!chain) return std::nullopt;
    // Rounds up to whole sectors: 4096 bytes need 8, and 4097 need (4097 + 511) / 512 = 9.
    const std::uint64_t needed = (workbook->size + kSectorSize - 1) / kSectorSize;
    if (chain->size() != needed) {
      problems_.Add("Workbook stream of " + std::to_string(workbook->size) + " bytes has " +
                    std::to_string(chain->size()) + " sectors, not " + std::to_string(needed));
      return std::nullopt;
    }
    std::vector<std::uint8_t> stream = Gather(*chain);
    // Cuts the unused tail of the last sector. The length check above ensures that this only
    // shrinks the data and never pads it with zeros.
    stream.resize(static_cast<std::size_t>(workbook->size));
    return stream;
  }

  std::span<const std::uint8_t> file_;
  Problems& problems_;
  std::uint32_t sector_count_ = 0;
  // Indexed by sector id, one element per sector of the file.
  std::vector<Owner> owners_;
  // Also indexed by sector id: the next sector of the chain, or a special value.
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> fat_sector_ids_;
  std::vector<std::uint32_t> difat_sector_ids_;
  // From here on the values are as the header announces them; each is checked only where it is
  // used.
  std::uint32_t fat_sector_count_ = 0;
  std::uint32_t first_directory_sector_ = 0;
  std::uint32_t first_mini_fat_sector_ = 0;
  std::uint32_t mini_fat_sector_count_ = 0;
  std::uint32_t first_difat_sector_ = 0;
  std::uint32_t difat_sector_count_ = 0;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWorkbookStream(std::span<const std::uint8_t> file,
                                                            Problems& problems) {
  return CompoundDocument(file, problems).ReadWorkbookStream();
}

}  // namespace tabwerk::xls_check::detail

namespace tabwerk::xls_check {

CompoundDocumentContent ReadCompoundDocument(std::span<const std::uint8_t> file) {
  CompoundDocumentContent content;
  // Writes straight into content.problems, so the findings are in the result however the read
  // ends.
  detail::Problems problems(content.problems);
  detail::CompoundDocument document(file, problems);
  content.workbook = document.ReadWorkbookStream();
  // Copied even when no stream was found, so the tables read before the failure are still
  // available to the caller.
  content.fat_sector_ids = document.fat_sector_ids();
  content.difat_sector_ids = document.difat_sector_ids();
  content.fat = document.fat();
  return content;
}

}  // namespace tabwerk::xls_check
