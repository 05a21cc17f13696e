// Writes ZIP archives for the independent readers (Python's zipfile and
// unzip, test_zip_readers.py): per archive NAME.zip, and NAME.expected with
// what a reader must find: a line "zip64-end yes|no", then per entry, in
// order, a line "entry NAME SIZE zip64|plain" followed by SIZE bytes of its
// data and a newline. Some archives meet ZIP64 at small sizes through the
// test limits; one passes the real entry count limit.
//
// Usage: test_zip_fixtures DIRECTORY

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "spreadsheet/xlsx/zip_archive.h"

namespace {

using spreadsheet::save::FileWriter;
using spreadsheet::xlsx::FileZipOutput;
using spreadsheet::xlsx::Zip64Limits;
using spreadsheet::xlsx::ZipArchive;
using spreadsheet::xlsx::ZipArchiveOptions;

struct Part {
  std::string name;
  std::string data;
  bool streamed = false;
  std::size_t piece = 1000;  // bytes per Write() when streamed
};

std::string SheetXml(int rows) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sheetData>";
  for (int r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
           std::to_string((r * 7919) % 100003) + "</v></c></row>";
  }
  return xml + "</sheetData>";
}

// Bytes that deflate cannot shrink.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

void Write(const std::filesystem::path& directory, const std::string& name,
           const std::vector<Part>& parts, ZipArchiveOptions options, bool zip64_end,
           unsigned workers = 4) {
  const std::string path = (directory / (name + ".zip")).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  FileWriter file(fd, path, 4096);
  FileZipOutput out(file);
  ZipArchive archive(out, options);
  for (const Part& part : parts) {
    if (!part.streamed) {
      archive.AddEntry(part.name, part.data);
      continue;
    }
    ZipArchive::Stream stream = archive.BeginEntry(part.name, workers);
    for (std::size_t at = 0; at < part.data.size(); at += part.piece) {
      stream.Write(std::string_view(part.data).substr(at, part.piece));
    }
    stream.Close();
  }
  archive.Finish();
  ::close(fd);

  std::ofstream expected(directory / (name + ".expected"), std::ios::binary);
  expected << "zip64-end " << (zip64_end ? "yes" : "no") << "\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& entry = archive.entries()[i];
    const bool wide = entry.uncompressed_size >= options.zip64.size ||
                      entry.compressed_size >= options.zip64.size ||
                      entry.local_header_offset >= options.zip64.size;
    expected << "entry " << parts[i].name << " " << parts[i].data.size() << " "
             << (wide ? "zip64" : "plain") << "\n"
             << parts[i].data << "\n";
  }
}

std::vector<Part> Package() {
  return {
      {"[Content_Types].xml", "<Types xmlns=\"x\"/>"},
      {"_rels/.rels", ""},
      {"xl/worksheets/sheet1.xml", SheetXml(20000), true, 777},
      {"xl/leer.xml", "", true},
      {"xl/Tabelle \xC3\xA4\xC3\xB6\xC3\xBC.xml", "<umlaut>\xC3\x84</umlaut>"},
      {"docProps/core.xml", std::string(5000, 'c')},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: test_zip_fixtures DIRECTORY\n";
    return 2;
  }
  try {
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);

    ZipArchiveOptions plain;
    plain.deflate.chunk_size = 16384;
    Write(directory, "plain", Package(), plain, false);

    ZipArchiveOptions one_chunk_in_flight = plain;
    one_chunk_in_flight.deflate.chunks_in_flight_per_worker = 1;
    Write(directory, "one_worker", Package(), one_chunk_in_flight, false, 1);
    Write(directory, "no_workers", Package(), plain, false, 0);

    // Every size and offset from 100 on, and the count of 6 entries.
    ZipArchiveOptions small = plain;
    small.zip64 = Zip64Limits{100, 6};
    Write(directory, "zip64_sizes_and_count", Package(), small, true);

    // Only the offsets of the last two entries and of the central
    // directory pass the limit, no size does.
    ZipArchiveOptions offsets = plain;
    offsets.zip64 = Zip64Limits{6000, 0xFFFF};
    Write(directory, "zip64_offsets",
          {{"a.xml", Noise(5950)},
           {"b.xml", "bbbb"},
           {"c.xml", SheetXml(40), true},
           {"d.xml", "dddd"}},
          offsets, true);

    // More entries than the classic end record can count.
    std::vector<Part> many;
    for (int i = 0; i < 70000; ++i) many.push_back({"p/" + std::to_string(i), std::to_string(i)});
    Write(directory, "zip64_real_count", many, plain, true);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
