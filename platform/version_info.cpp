#include "platform/version_info.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/elf_section.h"
#include "platform/little_endian.h"
#include "platform/version_block.h"
#include "platform/windows1252.h"

namespace platform {
namespace {

using namespace version_block;

std::uint16_t U16At(std::string_view bytes, std::size_t at) {
  return LoadLittleEndian<std::uint16_t>(bytes.data() + at);
}

// One node of a block, as offsets into the block. The value is cut at the
// node's end when its length claims more.
struct Node {
  std::size_t end;
  std::uint16_t value_length;
  bool text;
  std::size_t key_begin;
  std::size_t key_units;
  std::size_t value_begin;
  std::size_t value_end;
  std::size_t children_begin;
};

// Reads the node at `begin`, which must end by `limit`. Nothing when its
// header or its key (with the NUL) does not fit.
std::optional<Node> ReadNode(std::string_view block, std::size_t begin, std::size_t limit) {
  if (begin + kNodeHeaderSize > limit) return std::nullopt;
  const std::size_t length = U16At(block, begin);
  if (length < kNodeHeaderSize || length > limit - begin) return std::nullopt;
  Node node{};
  node.end = begin + length;
  node.value_length = U16At(block, begin + 2);
  node.text = U16At(block, begin + 4) == kText;
  node.key_begin = begin + kNodeHeaderSize;
  std::size_t at = node.key_begin;
  while (at + 2 <= node.end && U16At(block, at) != 0) at += 2;
  if (at + 2 > node.end) return std::nullopt;
  node.key_units = (at - node.key_begin) / 2;
  node.value_begin = std::min(AlignToDword(at + 2), node.end);
  const std::size_t value_bytes =
      node.text ? std::size_t{node.value_length} * 2 : node.value_length;
  node.value_end = std::min(node.value_begin + value_bytes, node.end);
  node.children_begin = std::min(AlignToDword(node.value_end), node.end);
  return node;
}

// Returns the child that follows `previous` within `parent` (the first child
// when `previous` is null), or nothing when no well-formed one follows.
std::optional<Node> NextChild(std::string_view block, const Node& parent, const Node* previous) {
  return ReadNode(block, previous ? AlignToDword(previous->end) : parent.children_begin,
                  parent.end);
}

bool KeyMatches(std::string_view block, const Node& node, std::u16string_view name) {
  if (node.key_units != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(char16_t{U16At(block, node.key_begin + 2 * i)}) != AsciiLower(name[i])) {
      return false;
    }
  }
  return true;
}

// The root of a block whose first two bytes give its length; nothing unless
// it is a well-formed root node.
std::optional<Node> ReadRoot(std::string_view block) {
  std::optional<Node> root = ReadNode(block, 0, block.size());
  if (!root || !KeyMatches(block, *root, kRootKey)) return std::nullopt;
  return root;
}

// The block of a file, cut to its root's length; nothing when the file has
// none or its root is malformed.
std::optional<std::string> ReadFileBlock(std::string_view path) {
  std::optional<std::string> section = ReadElfSection(path, kSectionName, kMaxBlockSize);
  if (!section || section->size() < kNodeHeaderSize) return std::nullopt;
  section->resize(std::min<std::size_t>(section->size(), U16At(*section, 0)));
  if (!ReadRoot(*section)) return std::nullopt;
  return section;
}

// The text of a text node, up to its first NUL, in Windows-1252.
std::string AnsiText(std::string_view block, const Node& node) {
  std::u16string text;
  for (std::size_t at = node.value_begin; at + 2 <= node.value_end; at += 2) {
    const char16_t unit = U16At(block, at);
    if (unit == 0) break;
    text += unit;
  }
  return Utf16ToWindows1252(text);
}

// Where, behind a block of `block_size` bytes, the 8-bit copy of a node's
// text goes. A text of n units takes 2n bytes of the block and at most n + 1
// of the copies, so halving the offset keeps every copy apart from the
// others and inside the buffer's second half.
std::size_t AnsiCopyOffset(std::size_t block_size, const Node& node) {
  return block_size + node.value_begin / 2;
}

}  // namespace

std::uint32_t GetFileVersionInfoSizeA(std::string_view path) {
  const std::optional<std::string> block = ReadFileBlock(path);
  return block ? static_cast<std::uint32_t>(2 * block->size()) : 0;
}

bool GetFileVersionInfoA(std::string_view path, std::uint32_t size, void* data) {
  const std::optional<std::string> block = ReadFileBlock(path);
  if (!block || size < 2 * block->size()) return false;
  auto* out = static_cast<char*>(data);
  std::memcpy(out, block->data(), block->size());
  std::memset(out + block->size(), 0, block->size());

  // Every text node gets its copy; the copies never overlap, so the order
  // does not matter. A list of pending nodes, not recursion: how deep a
  // block nests is up to the file.
  std::vector<Node> pending{*ReadRoot(*block)};
  while (!pending.empty()) {
    const Node node = pending.back();
    pending.pop_back();
    if (node.text) {
      const std::string text = AnsiText(*block, node);
      std::memcpy(out + AnsiCopyOffset(block->size(), node), text.c_str(), text.size() + 1);
    }
    for (std::optional<Node> child = NextChild(*block, node, nullptr); child;
         child = NextChild(*block, node, &*child)) {
      pending.push_back(*child);
    }
  }
  return true;
}

bool VerQueryValueA(const void* block, std::string_view sub_block, const void** value,
                    std::uint32_t* length) {
  const auto* bytes = static_cast<const char*>(block);
  const std::string_view view(bytes, U16At(std::string_view(bytes, 2), 0));
  std::optional<Node> node = ReadRoot(view);
  while (node && !sub_block.empty()) {
    const std::size_t separator = sub_block.find('\\');
    const std::u16string name = Windows1252ToUtf16(sub_block.substr(0, separator));
    sub_block = separator == std::string_view::npos ? "" : sub_block.substr(separator + 1);
    if (name.empty()) continue;
    std::optional<Node> child = NextChild(view, *node, nullptr);
    while (child && !KeyMatches(view, *child, name)) child = NextChild(view, *node, &*child);
    node = child;
  }
  if (!node) return false;
  if (node->text) {
    const char* text = bytes + AnsiCopyOffset(view.size(), *node);
    *value = text;
    if (length)
      *length = node->value_length == 0 ? 0 : static_cast<std::uint32_t>(std::strlen(text) + 1);
  } else {
    *value = bytes + node->value_begin;
    if (length) *length = static_cast<std::uint32_t>(node->value_end - node->value_begin);
  }
  return true;
}

}  // namespace platform
