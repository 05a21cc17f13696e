#include <filesystem>

#include "platform/program_file.h"

namespace platform {

std::string ProgramFilePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace platform
