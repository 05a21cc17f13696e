#pragma once
// Test names from words, for the tables of cases: each row says in words
// what it is about, and its test is named after those words.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace tabwerk::test {

// Returns the words of `what` as one test name: "cut to 4 bytes" gives
// "CutTo4Bytes".
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool word_start = true;
  for (const char c : what) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      name += word_start ? static_cast<char>(std::toupper(byte)) : c;
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return name;
}

// Names a table's test after its row's `what`.
struct NameFromWhat {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace tabwerk::test
