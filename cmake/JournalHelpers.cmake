# journal_library(<name> SOURCES ... LIBS ...): one static library per folder.
function(journal_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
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
