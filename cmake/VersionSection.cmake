# Version information in a program file. A readable description becomes a
# version block (the binary layout of a Windows version resource, see
# platform/version_block.h), which is embedded into the target's ELF file in
# a section of its own; platform/version_info.h reads it back.
#
# The block is added with objcopy after each link rather than assembled in
# with .incbin: it works on any linked ELF file without an assembler
# language or a source file in the target, link-time optimisation never
# sees it, and the section stays out of the loaded image (no SHF_ALLOC),
# like a resource that is read from the file, not from memory.
include_guard(GLOBAL)

# The section's name; platform/version_block.h names it too.
set(TABWERK_VERSION_SECTION .tabwerk_version)

# tabwerk_add_version_section(TARGET DESCRIPTION)
# DESCRIPTION (relative to the current source directory) is configured with
# @ONLY first, so @PROJECT_VERSION@ and its parts come from project(); the
# generator turns it into TARGET's version block, and every link of TARGET
# ends with the block added as section .tabwerk_version. Call it in the
# directory that defines TARGET (POST_BUILD steps must be added there).
function(tabwerk_add_version_section target description)
  get_filename_component(description "${description}" ABSOLUTE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.version")
  configure_file("${description}" "${dir}/description.txt" @ONLY)
  add_custom_command(
    OUTPUT "${dir}/block.bin"
    COMMAND tabwerk_version_block "${dir}/description.txt" "${dir}/block.bin"
    DEPENDS "${dir}/description.txt" tabwerk_version_block
    COMMENT "Version block of ${target}"
    VERBATIM)
  add_custom_target(${target}_version_block DEPENDS "${dir}/block.bin")
  add_dependencies(${target} ${target}_version_block)
  # A changed block relinks the target, and so embeds it again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${dir}/block.bin")
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --add-section "${TABWERK_VERSION_SECTION}=${dir}/block.bin"
            "$<TARGET_FILE:${target}>"
    VERBATIM)
  set_property(TARGET ${target} PROPERTY TABWERK_VERSION_BLOCK "${dir}/block.bin")
endfunction()
