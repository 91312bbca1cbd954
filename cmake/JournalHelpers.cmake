# journal_library(<name> [HEADERS_ONLY] SOURCES ... LIBS ...): one static library per folder; a
# HEADERS_ONLY library holds types that several libraries share, so each of them can link it.
function(journal_library name)
  cmake_parse_arguments(ARG "HEADERS_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_HEADERS_ONLY)
    add_library(${name} INTERFACE ${ARG_SOURCES})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# journal_test(<name> SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
# Tests run in their own temporary folder and with the offscreen platform.
function(journal_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    JOURNAL_BIN_DIR="${JOURNAL_BIN_DIR}" JOURNAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A case is named by its suite's name generator, never by a print of its parameter: the
  # print holds addresses, so the name would change with every build.
  gtest_discover_tests(${name} NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# journal_write_target_table(<file>): what tools/check-includes.cmake needs to know of the build
# graph, written at the end of the configuration when every target is known: each target of the
# project with its kind, folder, sources and the targets it links.
function(journal_write_target_table file)
  _journal_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(text "# Written by journal_write_target_table; read by tools/check-includes.cmake.\n")
  string(APPEND text "set(JOURNAL_SOURCE_DIR [==[${CMAKE_SOURCE_DIR}]==])\n")
  set(kept)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    list(APPEND kept ${t})
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(p SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(v ${t} ${p})
      if(NOT v)
        set(v "")
      endif()
      string(APPEND text "set(${t}_${p} [==[${v}]==])\n")
    endforeach()
    string(APPEND text "set(${t}_TYPE ${type})\nset(${t}_SOURCE_DIR [==[${dir}]==])\n")
  endforeach()
  string(APPEND text "set(JOURNAL_TARGETS [==[${kept}]==])\n")
  file(WRITE ${file} "${text}")
endfunction()

function(_journal_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _journal_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
