#include "platform/system_messages.h"

#include <cstring>

#include "platform/file_io.h"

namespace platform {

std::string SystemMessage(int error_number) {
  if (error_number == kErrorHeldOpen) return "sie ist in einem anderen Programm geöffnet";
  return std::strerror(error_number);
}

}  // namespace platform
