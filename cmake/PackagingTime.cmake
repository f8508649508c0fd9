# Read by cpack while it packs. Every time a package records (each file's, the archives') is
# SOURCE_DATE_EPOCH, taken from the last commit when it is unset, so packing one commit again gives
# the same bytes. Outside a git checkout (an unpacked source archive) the time of CMakeLists.txt
# stands in: an archive keeps its files' times.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_RANQOR_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CPACK_RANQOR_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
