# The Windows package: `cmake --build --preset windows --target package`
# makes ZARN_Tabwerk-<version>-win64.zip (CPack, ZIP), one folder of that
# name with the programs, the examples in Beispiele\ and LIESMICH.txt. It is
# unpacked into any folder of the user's and run from there: the programs
# link everything in (cmake/MinGW-w64.cmake) and need nothing beside them.
#
# Included at the end of the top CMakeLists.txt, after every target: the
# window, ZARN_Tabwerk, joins the package and LIESMICH.txt its lines marked
# "[Fenster]" as soon as the Windows build has that target.
#
# Two builds of one commit give the same zip: the programs carry no link
# time stamp, and cmake/PackageTimes.cmake gives every entry the commit's
# time.
include_guard(GLOBAL)

set(tabwerk_package_programs tabwerk-convert)
if(TARGET ZARN_Tabwerk)
  list(APPEND tabwerk_package_programs ZARN_Tabwerk)
endif()
install(TARGETS ${tabwerk_package_programs} RUNTIME DESTINATION .)
install(FILES examples/beispiel.csv examples/messung.csv DESTINATION Beispiele)

# LIESMICH.txt in UTF-8 with a byte order mark, which every Notepad reads
# as UTF-8 (whatever the ANSI code page), and CR LF line ends. Its last
# section is the converter's help, from the same text as the program's.
file(READ packaging/LIESMICH.txt.in tabwerk_readme)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/LIESMICH.txt.in)
if(TARGET ZARN_Tabwerk)
  string(REGEX REPLACE "\n\\[Fenster\\] ?" "\n" tabwerk_readme "${tabwerk_readme}")
else()
  string(REGEX REPLACE "\n\\[Fenster\\][^\n]*" "" tabwerk_readme "${tabwerk_readme}")
endif()
string(CONFIGURE "${tabwerk_readme}" tabwerk_readme @ONLY)
string(REPLACE "\n" "\r\n" tabwerk_readme "${tabwerk_readme}")
string(ASCII 239 187 191 tabwerk_utf8_bom)
file(WRITE ${CMAKE_BINARY_DIR}/package/LIESMICH.txt "${tabwerk_utf8_bom}${tabwerk_readme}")
install(FILES ${CMAKE_BINARY_DIR}/package/LIESMICH.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ZARN_Tabwerk-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_VENDOR ZARN)
# The programs without their symbol tables and debug sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_TABWERK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TABWERK_GIT ${GIT_EXECUTABLE})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTimes.cmake)
include(CPack)
