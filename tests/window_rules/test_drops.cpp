// A drop is taken whole, as files chosen with "Datei", or refused whole.

#include "window_rules/drops.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/case_name.h"
#include "tests/support/temp_dir.h"

namespace window_rules {
namespace {

// The names below stand for these items of the fixture's folder.
enum class Item { kFirst, kSecond, kFolder, kMissing, kAddress };

struct DropCase {
  const char* what;
  std::vector<Item> items;
  bool run_underway;
  bool accepted;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class AcceptedDropTest : public ::testing::TestWithParam<DropCase> {
 protected:
  DroppedItem Make(Item item) const {
    switch (item) {
      case Item::kFirst:
        return {true, first_};
      case Item::kSecond:
        return {true, second_};
      case Item::kFolder:
        return {true, dir_.path().string()};
      case Item::kMissing:
        return {true, dir_.File("fehlt.csv")};
      case Item::kAddress:
        return {};
    }
    return {};
  }

  tabwerk::test::TempDir dir_;
  std::string first_ = dir_.Write("b.csv", "x");
  std::string second_ = dir_.Write("a.txt", "x");
};

TEST_P(AcceptedDropTest, TakesEveryFileOrRefusesTheWholeDrop) {
  RunState run;
  run.SetUnderway(GetParam().run_underway);
  std::vector<DroppedItem> items;
  std::vector<std::string> files;
  for (const Item item : GetParam().items) {
    items.push_back(Make(item));
    files.push_back(items.back().path);
  }

  const std::optional<std::vector<std::string>> accepted = AcceptedDrop(run, items);
  if (!GetParam().accepted) {
    EXPECT_FALSE(accepted.has_value());
    return;
  }
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, files);  // in the drop's order; the choice sorts them
}

INSTANTIATE_TEST_SUITE_P(
    Drops, AcceptedDropTest,
    ::testing::Values(
        DropCase{"one file", {Item::kFirst}, false, true},
        DropCase{"several files of any extension", {Item::kFirst, Item::kSecond}, false, true},
        DropCase{"nothing", {}, false, false}, DropCase{"a folder", {Item::kFolder}, false, false},
        DropCase{"a file and a folder", {Item::kFirst, Item::kFolder}, false, false},
        DropCase{"a missing file", {Item::kMissing}, false, false},
        DropCase{
            "files and a missing one", {Item::kFirst, Item::kSecond, Item::kMissing}, false, false},
        DropCase{"an address that is no local file", {Item::kAddress}, false, false},
        DropCase{"a file and an address", {Item::kFirst, Item::kAddress}, false, false},
        DropCase{"a file during a run", {Item::kFirst}, true, false}),
    tabwerk::test::NameFromWhat{});

}  // namespace
}  // namespace window_rules
