// tabwerk_version_block DESCRIPTION BLOCK
// The build's generator of version blocks: reads a version description
// (tools/version_block/description.h) and writes it as a version block. The
// block is written beside its name first and renamed over it when complete,
// so a failed run leaves no block behind for the build to embed.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/version_block/block_writer.h"
#include "tools/version_block/description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tabwerk_version_block DESCRIPTION BLOCK\n";
    return 2;
  }
  const std::filesystem::path description_path = argv[1];
  const std::filesystem::path block_path = argv[2];
  std::filesystem::path temporary = block_path;
  temporary += ".tmp";
  try {
    std::ifstream in(description_path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string block =
        version_tool::WriteVersionBlock(version_tool::ParseDescription(text.str()));

    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
    std::filesystem::rename(temporary, block_path);
  } catch (const std::exception& error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::filesystem::remove(block_path, ignored);
    std::cerr << description_path.string() << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
