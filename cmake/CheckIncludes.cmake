# The dependency rule, on includes: each folder includes only its own headers
# and those of the layers below it, and no feature includes another (what two
# features share moves down). The build runs this before it compiles
# (cmake -P cmake/CheckIncludes.cmake from the top of the tree); it also
# catches what a compiler would follow, such as "../find/FindBar.h".
#   app -> features -> window -> controls -> platform/widgets -> platform/core
#   features, tools -> season -> results -> platform/core;  window -> results
cmake_minimum_required(VERSION 3.25)
if(NOT RANQOR_SOURCE_DIR)
  get_filename_component(RANQOR_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

# The folders each layer may include from, besides its own.
set(allowed_platform/core "")
set(allowed_results platform/core)
set(allowed_season platform/core results)
set(allowed_platform/widgets platform/core)
set(allowed_controls platform/core platform/widgets)
set(allowed_window platform/core platform/widgets controls results)
set(allowed_features platform/core platform/widgets controls results season window)
set(allowed_app platform/core platform/widgets controls results season window features)
set(allowed_tools platform/core results season)

# The layer of a path from the top (features/<name> and tools/<name> each
# one), and the name its allowed list goes by; empty outside the layers.
function(layer_of path out_layer out_rule)
  set(layer "")
  set(rule "")
  if(path MATCHES "^(platform/core|platform/widgets)/")
    set(layer ${CMAKE_MATCH_1})
    set(rule ${CMAKE_MATCH_1})
  elseif(path MATCHES "^((features|tools)/[^/]+)/")
    set(layer ${CMAKE_MATCH_1})
    set(rule ${CMAKE_MATCH_2})
  elseif(path MATCHES "^(results|season|controls|window|app)/")
    set(layer ${CMAKE_MATCH_1})
    set(rule ${CMAKE_MATCH_1})
  endif()
  set(${out_layer} ${layer} PARENT_SCOPE)
  set(${out_rule} ${rule} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${RANQOR_SOURCE_DIR}
  ${RANQOR_SOURCE_DIR}/platform/*.cpp ${RANQOR_SOURCE_DIR}/platform/*.h
  ${RANQOR_SOURCE_DIR}/results/*.cpp ${RANQOR_SOURCE_DIR}/results/*.h
  ${RANQOR_SOURCE_DIR}/season/*.cpp ${RANQOR_SOURCE_DIR}/season/*.h
  ${RANQOR_SOURCE_DIR}/controls/*.cpp ${RANQOR_SOURCE_DIR}/controls/*.h
  ${RANQOR_SOURCE_DIR}/window/*.cpp ${RANQOR_SOURCE_DIR}/window/*.h
  ${RANQOR_SOURCE_DIR}/features/*.cpp ${RANQOR_SOURCE_DIR}/features/*.h
  ${RANQOR_SOURCE_DIR}/app/*.cpp ${RANQOR_SOURCE_DIR}/app/*.h
  ${RANQOR_SOURCE_DIR}/tools/*.cpp ${RANQOR_SOURCE_DIR}/tools/*.h)

set(faults "")
foreach(file IN LISTS files)
  layer_of(${file} from rule)
  file(STRINGS ${RANQOR_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(folder ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" include "${line}")
    # A quoted name is looked for beside the including file first, then from the top.
    get_filename_component(beside ${RANQOR_SOURCE_DIR}/${folder}/${include} ABSOLUTE)
    if(EXISTS ${beside})
      file(RELATIVE_PATH target ${RANQOR_SOURCE_DIR} ${beside})
    elseif(EXISTS ${RANQOR_SOURCE_DIR}/${include})
      set(target ${include})
    else()
      continue() # a system or generated header
    endif()
    layer_of(${target} to unused)
    if(NOT to OR to STREQUAL from)
      continue()
    endif()
    set(ok FALSE)
    foreach(layer IN LISTS allowed_${rule})
      if(to STREQUAL layer OR to MATCHES "^${layer}/")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND faults "${file}: ${from} may not include ${to} (\"${include}\")\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the dependency rule (dependencies point one way, and no feature includes another):\n${faults}")
endif()
