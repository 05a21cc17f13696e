/*
 * Walks a version block from its root and writes one indented line per node, throwing at the first
 * place where the layout does not add up. Node reads a header, key and value, then calls itself
 * for the children, handing its own end down as their limit, so a child cannot reach beyond its
 * parent. The lines collect in one stream, which is why each dump uses a fresh Dumper.
 */
#include "tests/platform/version_block_dump.h"

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace tabwerk::test {
namespace {

// Rounds up to a multiple of 4: 30 becomes 32, and 32 stays 32.
std::size_t Align4(std::size_t offset) { return (offset + 3) / 4 * 4; }

class Dumper {
 public:
  explicit Dumper(std::string_view block) : block_(block) {}

  std::string Dump() {
    const std::size_t end = Node(0, block_.size(), 0);
    if (end != block_.size()) Fail(end, "bytes after the root");
    return out_.str();
  }

 private:
  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    throw std::runtime_error("offset " + std::to_string(at) + ": " + what);
  }

  std::uint32_t Le(std::size_t at, std::size_t size) const {
    if (at + size > block_.size()) Fail(at, "past the end");
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(block_[at + i]);
    return value;
  }

  void ZeroPadding(std::size_t from, std::size_t to) const {
    for (std::size_t at = from; at < to; ++at)
      if (block_[at] != '\0') Fail(at, "padding that is not zero");
  }

  // UTF-16 from `at` up to its NUL unit; ASCII as it is, the rest as \u{..}.
  std::string Text(std::size_t at, std::size_t limit, std::size_t& after) const {
    std::ostringstream text;
    for (;; at += 2) {
      // The limit is the end of the node or value, not of the block, so a text without its NUL
      // cannot run on into the next node.
      if (at + 2 > limit) Fail(at, "a text without its NUL");
      const std::uint32_t unit = Le(at, 2);
      if (unit == 0) break;
      if (unit >= 0x20 && unit < 0x7F) {
        text << static_cast<char>(unit);
      } else {
        text << "\\u{" << std::hex << std::uppercase << unit << std::dec << "}";
      }
    }
    after = at + 2;
    return text.str();
  }

  std::string Version(std::size_t at) const {
    const std::uint32_t ms = Le(at, 4), ls = Le(at + 4, 4);
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
  }

  std::string FixedFileInfo(std::size_t at) const {
    std::ostringstream info;
    // The numbers written here are hexadecimal, but the versions stay decimal because
    // std::to_string ignores the stream's flags. A stream of its own keeps these flags out of
    // out_.
    info << std::hex << std::uppercase << "signature " << Le(at, 4) << ", structure "
         << (Le(at + 4, 4) >> 16) << "." << (Le(at + 4, 4) & 0xFFFF) << ", file " << Version(at + 8)
         << ", product " << Version(at + 16) << ", mask " << Le(at + 24, 4) << ", flags "
         << Le(at + 28, 4) << ", os " << Le(at + 32, 4) << ", type " << Le(at + 36, 4)
         << ", subtype " << Le(at + 40, 4) << ", date " << Le(at + 44, 4) << "." << Le(at + 48, 4);
    return info.str();
  }

  // Dumps the node at `at`, which must end by `limit`; returns its end.
  std::size_t Node(std::size_t at, std::size_t limit, int depth) {
    const std::size_t length = Le(at, 2);
    const std::size_t value_length = Le(at + 2, 2);
    const std::uint32_t type = Le(at + 4, 2);
    const std::size_t end = at + length;
    // The header alone takes 6 bytes. Refusing less also makes every child move the loop below
    // forward; a length of 0 would keep it in place.
    if (length < 6 || end > limit) Fail(at, "a node length of " + std::to_string(length));
    if (type > 1) Fail(at + 4, "a type of " + std::to_string(type));
    std::size_t key_end = 0;
    const std::string key = Text(at + 6, end, key_end);
    // A node may end right after its key without padding. With key and node both ending at 30, the
    // value starts at 30 and not at 32.
    const std::size_t value = std::min(Align4(key_end), end);
    ZeroPadding(key_end, value);
    // The value length counts 16-bit units for a text (type 1) and bytes for binary data: 8 means
    // 16 bytes in a text node.
    const std::size_t value_end = value + (type == 1 ? 2 * value_length : value_length);
    if (value_end > end) Fail(value, "a value past its node");

    out_ << std::string(2 * static_cast<std::size_t>(depth), ' ') << key;
    // An empty text stored as its NUL alone has length 1 and prints as empty quotes; length 0
    // prints just the key.
    if (type == 1 && value_length > 0) {
      std::size_t text_end = 0;
      out_ << " = \"" << Text(value, value_end, text_end) << "\"";
      if (text_end != value_end) Fail(text_end, "a NUL inside a text");
    } else if (type == 0 && depth == 0 && value_length == 52) {
      out_ << ": " << FixedFileInfo(value);
    } else if (type == 0) {
      out_ << ":" << std::hex << std::uppercase << std::setfill('0');
      for (std::size_t word = value; word + 2 <= value_end; word += 2)
        out_ << ' ' << std::setw(4) << Le(word, 2);
      // The fill character and the number base stay set on the stream, so they are put back for
      // the nodes that follow.
      out_ << std::dec << std::setfill(' ');
    }
    out_ << "\n";

    // Children follow on 32-bit boundaries and must end exactly where their
    // node ends: a node's length leaves out the padding after it.
    for (std::size_t child = value_end; child < end;) {
      ZeroPadding(child, Align4(child));
      child = Node(Align4(child), end, depth + 1);
    }
    return end;
  }

  std::string_view block_;
  std::ostringstream out_;
};

}  // namespace

std::string DumpVersionBlock(std::string_view block) { return Dumper(block).Dump(); }

}  // namespace tabwerk::test
