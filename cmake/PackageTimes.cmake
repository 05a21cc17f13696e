# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): CMake's archive
# writer stamps every entry with SOURCE_DATE_EPOCH when it is set, so the
# package's times are the commit's, not those of the build's files. A time
# given from outside wins. A tree without git history gets 1980-01-01, the
# earliest time a zip entry holds. The zip's DOS times are local times:
# they are written in UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(commit_time 315532800)
  if(CPACK_TABWERK_GIT)
    execute_process(COMMAND ${CPACK_TABWERK_GIT} log -1 --format=%ct
                    WORKING_DIRECTORY ${CPACK_TABWERK_SOURCE_DIR}
                    OUTPUT_VARIABLE git_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(git_status EQUAL 0 AND git_time MATCHES "^[0-9]+$")
      set(commit_time ${git_time})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
set(ENV{TZ} UTC)
