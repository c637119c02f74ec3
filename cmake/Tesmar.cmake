# Shared build helpers.

# Qt headers almost every unit includes; precompiled once per target.
set(TESMAR_QT_PCH <QString> <QStringList> <QVariant> <QVariantList> <QDateTime> <QList> <QHash> <QMap>
    <vector> <memory> <functional> <string>)

# tesmar_include_root(NAME VAR): the folder a library offers for includes, in VAR. A library of
# src/platform or src/appserver offers only its own folder (as src/<its path> below a folder of
# the build), so that it and whoever links it reach a header of the lower layers only through a
# library they link: an upward include does not compile. The module, the host menu and the rest
# offer the whole of src/. A library outside src/ offers nothing here.
function(tesmar_include_root name var)
  file(RELATIVE_PATH rel ${TESMAR_SRC} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^\\.\\./")
    set(${var} "" PARENT_SCOPE)
  elseif(rel MATCHES "^platform/" OR rel STREQUAL "appserver")
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    get_filename_component(parent ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
    set(${var} ${root} PARENT_SCOPE)
  else()
    set(${var} ${TESMAR_SRC} PARENT_SCOPE)
  endif()
endfunction()

# tesmar_library(NAME SOURCES ... [LIBS ...] [SHARED]): a library whose headers are included by
# their path below src/.
function(tesmar_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  tesmar_include_root(${name} root)
  if(NOT ARG_SOURCES)
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${TESMAR_QT_PCH})
endfunction()

# tesmar_test(NAME LABEL label... SOURCES ... LIBS ...): one GoogleTest program, its cases
# registered with CTest under the area labels (ctest -L label). Qt runs offscreen.
function(tesmar_test name)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${TESMAR_SRC} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Qt6::Core)
  target_precompile_headers(${name} PRIVATE ${TESMAR_QT_PCH})
  # The folders reach the tests through the program itself (ctest cannot carry more than one
  # environment entry through test discovery).
  target_compile_definitions(${name} PRIVATE TESMAR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TESMAR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  list(GET ARG_LABEL 0 first_label)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${first_label}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
  # Discovery passes a property's value on as one word, so further labels are set on the
  # discovered cases by a script CTest reads after them.
  list(LENGTH ARG_LABEL label_count)
  if(label_count GREATER 1)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file}
         "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABEL}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# tesmar_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program under bench/.
function(tesmar_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${TESMAR_SRC} ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
