# Version information and icon of a Windows program file. The description
# that cmake/VersionSection.cmake turns into a version block for ELF files
# (tools/version_block/description.h) becomes a resource script here,
# whose VERSIONINFO statement the resource compiler (windres) builds into
# the program file as its version resource, with the icon beside it.
#
# A script rather than the version block itself as a raw RT_VERSION
# resource: the block's generator is a program of the system being built
# for, and a cross build cannot run its own programs. The resource compiler
# belongs to the toolchain, lays out the version resource by itself and
# needs nothing but the script. The description stays the one source of
# the version facts; tests/windows/check_version_resources.py compares
# each program's resource with the Linux build's block of the same
# description.
include_guard(GLOBAL)

# Fails the configuration for line `number` of `description`.
function(_tabwerk_description_error description number message)
  message(FATAL_ERROR "${description}: line ${number}: ${message}")
endfunction()

# A text as a resource script's string: a quote doubled, a backslash
# escaped.
function(_tabwerk_rc_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A number of the description (decimal or 0x hex) up to `max`, as is.
function(_tabwerk_rc_number description number text max out)
  if(text MATCHES "^0[xX]([0-9a-fA-F]+)$")
    math(EXPR value "0x${CMAKE_MATCH_1}")
  elseif(text MATCHES "^[0-9]+$")
    set(value "${text}")
  else()
    _tabwerk_description_error("${description}" ${number} "\"${text}\" is no number")
  endif()
  if(value GREATER max)
    _tabwerk_description_error("${description}" ${number} "\"${text}\" is greater than ${max}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "a.b.c.d" (up to four numbers, the rest 0) as "a,b,c,d".
function(_tabwerk_rc_version description number text out)
  string(REPLACE "." ";" pieces "${text}")
  list(LENGTH pieces count)
  if(count GREATER 4)
    _tabwerk_description_error("${description}" ${number} "a version has at most four numbers")
  endif()
  set(numbers)
  foreach(piece IN LISTS pieces)
    _tabwerk_rc_number("${description}" ${number} "${piece}" 65535 piece)
    list(APPEND numbers "${piece}")
  endforeach()
  while(count LESS 4)
    list(APPEND numbers 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN numbers "," joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# _tabwerk_version_script(DESCRIPTION TEXT OUT): the VERSIONINFO statement
# of the description TEXT (read from the file DESCRIPTION). The lines are
# taken one by one with string(FIND), never as a CMake list, so that a
# ";" or a bracket in a text stays as it is.
function(_tabwerk_version_script description text out)
  set(fixed_names FileFlagsMask FileFlags FileOS FileType FileSubtype)
  foreach(name IN LISTS fixed_names)
    set(fixed_${name} 0)
  endforeach()
  set(fixed_FileVersion "0,0,0,0")
  set(fixed_ProductVersion "0,0,0,0")
  set(tables "")
  set(translations "")
  set(section none)
  set(number 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" newline)
    if(newline EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${newline} line)
      math(EXPR rest "${newline} + 1")
      string(SUBSTRING "${text}" ${rest} -1 text)
    endif()
    math(EXPR number "${number} + 1")
    # The comment starts at the first "#" after the last quote.
    string(FIND "${line}" "\"" last_quote REVERSE)
    if(last_quote EQUAL -1)
      set(last_quote 0)
    endif()
    string(SUBSTRING "${line}" ${last_quote} -1 tail)
    string(FIND "${tail}" "#" hash)
    if(NOT hash EQUAL -1)
      math(EXPR hash "${last_quote} + ${hash}")
      string(SUBSTRING "${line}" 0 ${hash} line)
    endif()
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()

    if(line MATCHES "^\\[(.*)\\]$")
      string(STRIP "${CMAKE_MATCH_1}" header)
      # A new section ends the string table before it.
      if(section STREQUAL "strings")
        string(APPEND tables "    END\n")
      endif()
      if(header STREQUAL "fixed")
        set(section fixed)
      elseif(header STREQUAL "translation")
        set(section translation)
      elseif(header MATCHES "^strings[ \t]*([0-9A-Fa-f]+)$")
        string(LENGTH "${CMAKE_MATCH_1}" digits)
        if(NOT digits EQUAL 8)
          _tabwerk_description_error("${description}" ${number}
                                     "a string table is named by eight hex digits")
        endif()
        set(section strings)
        string(APPEND tables "    BLOCK \"${CMAKE_MATCH_1}\"\n    BEGIN\n")
      else()
        _tabwerk_description_error("${description}" ${number} "unknown section [${header}]")
      endif()
      continue()
    endif()

    if(section STREQUAL "translation")
      if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)$")
        _tabwerk_description_error("${description}" ${number}
                                   "a translation is a language and a code page")
      endif()
      set(code_page "${CMAKE_MATCH_2}")
      _tabwerk_rc_number("${description}" ${number} "${CMAKE_MATCH_1}" 65535 language)
      _tabwerk_rc_number("${description}" ${number} "${code_page}" 65535 code_page)
      string(APPEND translations ", ${language}, ${code_page}")
      continue()
    endif()
    if(section STREQUAL "none")
      _tabwerk_description_error("${description}" ${number} "a field before the first section")
    endif()
    if(NOT line MATCHES "^([^=]*)=(.*)$")
      _tabwerk_description_error("${description}" ${number} "a field is written as key = value")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" key)
    string(STRIP "${CMAKE_MATCH_2}" value)
    if(key STREQUAL "")
      _tabwerk_description_error("${description}" ${number} "a field without a key")
    endif()

    if(section STREQUAL "fixed")
      if(key STREQUAL "FileVersion" OR key STREQUAL "ProductVersion")
        _tabwerk_rc_version("${description}" ${number} "${value}" fixed_${key})
      elseif(key STREQUAL "FileDate")
        # A resource script has no statement for the date; it stays 0.
        _tabwerk_rc_number("${description}" ${number} "${value}" 0 ignored)
      elseif(key IN_LIST fixed_names)
        _tabwerk_rc_number("${description}" ${number} "${value}" 4294967295 fixed_${key})
      else()
        _tabwerk_description_error("${description}" ${number} "unknown field \"${key}\" in [fixed]")
      endif()
    else()
      if(NOT value MATCHES "^\"(.*)\"$")
        _tabwerk_description_error("${description}" ${number}
                                   "the text of \"${key}\" must stand in quotes")
      endif()
      _tabwerk_rc_string("${key}" key)
      _tabwerk_rc_string("${CMAKE_MATCH_1}" value)
      string(APPEND tables "      VALUE ${key}, ${value}\n")
    endif()
  endwhile()
  if(section STREQUAL "strings")
    string(APPEND tables "    END\n")
  endif()

  set(script "1 VERSIONINFO\n")
  string(APPEND script "FILEVERSION ${fixed_FileVersion}\n"
                       "PRODUCTVERSION ${fixed_ProductVersion}\n"
                       "FILEFLAGSMASK ${fixed_FileFlagsMask}\n"
                       "FILEFLAGS ${fixed_FileFlags}\n"
                       "FILEOS ${fixed_FileOS}\n"
                       "FILETYPE ${fixed_FileType}\n"
                       "FILESUBTYPE ${fixed_FileSubtype}\n"
                       "BEGIN\n")
  if(NOT tables STREQUAL "")
    string(APPEND script "  BLOCK \"StringFileInfo\"\n  BEGIN\n${tables}  END\n")
  endif()
  if(NOT translations STREQUAL "")
    string(APPEND script "  BLOCK \"VarFileInfo\"\n  BEGIN\n"
                         "    VALUE \"Translation\"${translations}\n  END\n")
  endif()
  string(APPEND script "END\n")
  set(${out} "${script}" PARENT_SCOPE)
endfunction()

# tabwerk_add_version_resource(TARGET DESCRIPTION [ICON FILE])
# DESCRIPTION (relative to the current source directory) is configured with
# @ONLY first, so @PROJECT_VERSION@ and its parts come from project(), and
# becomes TARGET's resource script: the version resource and, with ICON,
# the icon FILE (an .ico) as the program's icon.
function(tabwerk_add_version_resource target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
  get_filename_component(description "${description}" ABSOLUTE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.resources")
  configure_file("${description}" "${dir}/description.txt" @ONLY)
  file(READ "${dir}/description.txt" text)
  _tabwerk_version_script("${description}" "${text}" version)

  # The texts are UTF-8, as the description is.
  set(script "#pragma code_page(65001)\n")
  if(arg_ICON)
    get_filename_component(icon "${arg_ICON}" ABSOLUTE)
    _tabwerk_rc_string("${icon}" icon_string)
    string(APPEND script "1 ICON ${icon_string}\n")
  endif()
  string(APPEND script "${version}")
  # Written only when it changes, so that a new configuration alone does not
  # rebuild the resource.
  set(rc "${dir}/resources.rc")
  set(old "")
  if(EXISTS "${rc}")
    file(READ "${rc}" old)
  endif()
  if(NOT old STREQUAL script)
    file(WRITE "${rc}" "${script}")
  endif()
  target_sources(${target} PRIVATE "${rc}")
  if(arg_ICON)
    set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${icon}")
  endif()
endfunction()
