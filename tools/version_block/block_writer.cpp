/*
 * Serializes a version description into nested nodes in one growing byte string. A node opens with
 * a zero length that is filled in once its value and children are written, so nodes must be closed
 * innermost first and before a sibling opens. Alignment is measured from the start of the block.
 * WriteVersionBlock sets the order: root, fixed info, string tables, translations, and then it
 * hands the buffer over.
 */
#include "tools/version_block/block_writer.h"

#include <stdexcept>

#include "platform/little_endian.h"
#include "platform/version_block.h"

namespace version_tool {
namespace {

using namespace platform::version_block;

// Appends nodes to a block. A node's length is patched in when it ends, so
// children are written between BeginNode and EndNode of their parent.
class BlockWriter {
 public:
  // Starts a node on the next 32-bit boundary: header, key, padding. Returns
  // where it starts, for EndNode.
  std::size_t BeginNode(std::u16string_view key, std::uint16_t type, std::uint16_t value_length) {
    // For the key CompanyName the header takes 6 bytes, the key 22 and its NUL 2; these 30 bytes
    // are padded to 32, so the value starts aligned.
    Pad();
    const std::size_t begin = bytes_.size();
    U16(0);
    U16(value_length);
    U16(type);
    for (const char16_t unit : key) U16(unit);
    U16(0);
    Pad();
    return begin;
  }

  void EndNode(std::size_t begin) {
    // begin is an offset, not a pointer, because appending may move the buffer. Padding after the
    // node is not counted: CompanyName = "ZARN" has length 32 + 10 = 42, and a sibling's BeginNode
    // pads to 44.
    const std::size_t length = bytes_.size() - begin;
    if (length > kMaxBlockSize) throw std::length_error("the version block passes 64 KiB");
    platform::StoreLittleEndian(bytes_.data() + begin, static_cast<std::uint16_t>(length));
  }

  void U16(std::uint16_t value) { Append(value); }
  void U32(std::uint32_t value) { Append(value); }

  std::string Take() { return std::move(bytes_); }

 private:
  void Pad() { bytes_.resize(AlignToDword(bytes_.size()), '\0'); }

  template <class Unsigned>
  void Append(Unsigned value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    platform::StoreLittleEndian(bytes_.data() + at, value);
  }

  std::string bytes_;
};

void WriteFixedFileInfo(BlockWriter& out, const FixedFileInfo& fixed) {
  out.U32(kFixedInfoSignature);
  out.U32(kFixedInfoStructVersion);
  out.U32(fixed.file_version_ms);
  out.U32(fixed.file_version_ls);
  out.U32(fixed.product_version_ms);
  out.U32(fixed.product_version_ls);
  out.U32(fixed.flags_mask);
  out.U32(fixed.flags);
  out.U32(fixed.os);
  out.U32(fixed.type);
  out.U32(fixed.subtype);
  // The 64-bit date is stored high half first, though each half is itself little-endian.
  out.U32(static_cast<std::uint32_t>(fixed.date >> 32));
  out.U32(static_cast<std::uint32_t>(fixed.date & 0xFFFFFFFF));
}

std::uint16_t Length16(std::size_t length) {
  // Checked before the cast, which would silently drop the high bits.
  if (length > kMaxBlockSize) throw std::length_error("the version block passes 64 KiB");
  return static_cast<std::uint16_t>(length);
}

void WriteStringFileInfo(BlockWriter& out, const std::vector<StringTable>& tables) {
  const std::size_t info = out.BeginNode(kStringFileInfoKey, kText, 0);
  for (const StringTable& table : tables) {
    const std::size_t node = out.BeginNode(table.name, kText, 0);
    for (const StringEntry& entry : table.entries) {
      // A text's value length counts its units, the NUL included.
      const std::size_t string = out.BeginNode(entry.key, kText, Length16(entry.value.size() + 1));
      for (const char16_t unit : entry.value) out.U16(unit);
      out.U16(0);
      out.EndNode(string);
    }
    out.EndNode(node);
  }
  out.EndNode(info);
}

void WriteVarFileInfo(BlockWriter& out, const std::vector<Translation>& translations) {
  const std::size_t info = out.BeginNode(kVarFileInfoKey, kText, 0);
  // A binary value's length counts bytes, 4 for each pair, so two pairs give 8.
  const std::size_t var =
      out.BeginNode(kTranslationKey, kBinary, Length16(4 * translations.size()));
  for (const Translation& pair : translations) {
    out.U16(pair.language);
    out.U16(pair.code_page);
  }
  out.EndNode(var);
  out.EndNode(info);
}

}  // namespace

std::string WriteVersionBlock(const VersionDescription& description) {
  BlockWriter out;
  const std::size_t root = out.BeginNode(kRootKey, kBinary, kFixedInfoSize);
  WriteFixedFileInfo(out, description.fixed);
  if (!description.string_tables.empty()) WriteStringFileInfo(out, description.string_tables);
  // A list that is present but empty still gets its nodes, with a value length of 0.
  if (description.translations) WriteVarFileInfo(out, *description.translations);
  out.EndNode(root);
  return out.Take();
}

}  // namespace version_tool
