#pragma once
// A readable dump of a version block, read by the tests' own walk of the
// documented layout (not by platform/), so that a test can state a block's
// whole content as text and check its layout strictly on the way.

#include <string>
#include <string_view>

namespace tabwerk::test {

// Returns one line per node, indented two blanks a level:
//   VS_VERSION_INFO: signature FEEF04BD, structure 1.0, file 1.2.1.0, ...
//   StringFileInfo                        (a text node without a value)
//   CompanyName = "ZARN"                  (a text entry)
//   Translation: 0407 04E4                (binary, as 16-bit words)
// Throws std::runtime_error naming the offset where the bytes break the
// layout: lengths that do not add up, padding that is not zero, a text
// without its NUL, bytes after the root.
std::string DumpVersionBlock(std::string_view block);

}  // namespace tabwerk::test
