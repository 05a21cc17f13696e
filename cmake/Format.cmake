# Applies clang-format to every C++ file git tracks (*.cpp and *.h), in
# place. Run by the `format` target:
#   cmake -DCLANG_FORMAT=... -DGIT=... -DSOURCE_DIR=... -P cmake/Format.cmake
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format was not found; ./test installs it")
endif()
if(NOT GIT)
  message(FATAL_ERROR "git was not found: the tracked files are unknown")
endif()

execute_process(
  COMMAND "${GIT}" ls-files -- "*.cpp" "*.h"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE files
  RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
endif()
if(files STREQUAL "")
  return()
endif()
string(REPLACE "\n" ";" files "${files}")

execute_process(
  COMMAND "${CLANG_FORMAT}" -i ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format failed")
endif()
list(LENGTH files count)
message(STATUS "clang-format: ${count} files")
