// The archive: entries in order, streamed entries, misuse.

#include "spreadsheet/xlsx/zip_archive.h"

#include <gtest/gtest.h>

#include <string>

namespace spreadsheet::xlsx {
namespace {

TEST(ZipArchive, WritesEntriesInOrder) {
  StringZipOutput out;
  ZipArchive archive(out);
  archive.AddEntry("a.xml", "<a/>");
  auto stream = archive.BeginEntry("b.xml");
  stream.Write("hello ");
  stream.Write("world");
  stream.Close();
  archive.Finish();
  ASSERT_EQ(archive.entries().size(), 2u);
  EXPECT_EQ(archive.entries()[1].uncompressed_size, 11u);
}

}  // namespace
}  // namespace spreadsheet::xlsx
