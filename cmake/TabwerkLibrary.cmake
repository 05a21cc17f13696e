# tabwerk_library(NAME SOURCES file... [PUBLIC lib...] [PRIVATE lib...])
#
# One of the program's static libraries, and with the tests its twin
# NAME_fail_points: the same sources compiled with TABWERK_FAIL_POINTS, so
# that tests can make the operations at the fail points fail
# (platform/fail_points.h). The twin links the twins of the libraries it
# uses where they exist; a test links the twins only, never both kinds.
function(tabwerk_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  if(NOT TABWERK_BUILD_TESTS)
    return()
  endif()

  set(twin ${name}_fail_points)
  add_library(${twin} STATIC EXCLUDE_FROM_ALL ${L_SOURCES})
  target_include_directories(${twin} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${twin} PUBLIC TABWERK_FAIL_POINTS)
  foreach(scope PUBLIC PRIVATE)
    set(libs)
    foreach(lib IN LISTS L_${scope})
      if(TARGET ${lib}_fail_points)
        list(APPEND libs ${lib}_fail_points)
      else()
        list(APPEND libs ${lib})
      endif()
    endforeach()
    target_link_libraries(${twin} ${scope} ${libs})
  endforeach()
endfunction()
