# add_qt_test(<tst_unit.cpp> LIBS <targets>... [SOURCES <more files>...])
# tests/core/tst_startup.cpp -> target tst_core_startup, test core.startup
function(add_qt_test source)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS;SOURCES")
    cmake_path(GET source STEM stem)
    string(REGEX REPLACE "^tst_" "" unit "${stem}")
    file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" target_area "${area}")
    string(REPLACE "/" "." test_area "${area}")
    set(target tst_${target_area}_${unit})

    add_executable(${target} ${source} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBS} testsupport Qt6::Test)
    add_test(NAME ${test_area}.${unit} COMMAND ${target})
    set_tests_properties(${test_area}.${unit} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;STELVARODNIK_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};STELVARODNIK_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}"
        TIMEOUT 600 # a modal box that nobody answers fails the run instead of hanging it
        LABELS "${area}")
endfunction()
