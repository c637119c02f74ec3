# Shared build helpers.

# Qt headers almost every unit includes; precompiled once per target.
set(TESMAR_QT_PCH <QString> <QStringList> <QVariant> <QVariantList> <QDateTime> <QList> <QHash> <QMap>
    <vector> <memory> <functional> <string>)

# tesmar_library(NAME SOURCES ... [LIBS ...] [SHARED]): a library rooted at src/ for includes.
function(tesmar_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TESMAR_SRC})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${TESMAR_SRC})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${TESMAR_QT_PCH})
endfunction()

# tesmar_test(NAME LABEL label SOURCES ... LIBS ...): one GoogleTest program, its cases
# registered with CTest under the area label (ctest -L label). Qt runs offscreen.
function(tesmar_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${TESMAR_SRC} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Qt6::Core)
  target_precompile_headers(${name} PRIVATE ${TESMAR_QT_PCH})
  # The folders reach the tests through the program itself (ctest cannot carry more than one
  # environment entry through test discovery).
  target_compile_definitions(${name} PRIVATE TESMAR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TESMAR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tesmar_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program under bench/.
function(tesmar_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${TESMAR_SRC})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
