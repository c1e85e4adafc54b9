# Adds every folder with a CMakeLists.txt that lies directly below one of the given folders.
function(quillmark_add_folders)
    foreach(parent IN LISTS ARGN)
        file(GLOB lists CONFIGURE_DEPENDS ${parent}/*/CMakeLists.txt)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder})
        endforeach()
    endforeach()
endfunction()

# quillmark_library(NAME [PUBLIC targets...] [PRIVATE targets...])
# The library of this folder: public headers at the top, sources in impl/. It sees only the headers of what it links.
function(quillmark_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS impl/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} ${ARGN})
endfunction()

# quillmark_tests(NAME [further targets...])
# The tests in test/ of the library NAME, as build/test/NAME_test. CTest runs each in a process of its own.
function(quillmark_tests name)
    file(GLOB sources CONFIGURE_DEPENDS test/*.cpp)
    quillmark_test_program(${name} SOURCES ${sources} LINKS ${name} ${ARGN})
endfunction()

# quillmark_test_program(NAME SOURCES files... LINKS targets...)
function(quillmark_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    add_executable(${name}_test ${arg_SOURCES})
    target_link_libraries(${name}_test PRIVATE ${arg_LINKS} test_support)
    target_compile_options(${name}_test PRIVATE -O0)  # Optimizing test bodies takes longer than running them.
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test)
    gtest_discover_tests(${name}_test TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# quillmark_test_child(LIBRARY NAME SOURCE DEFINITION [LINKS targets...])
# A program of its own that the tests of LIBRARY start, mostly under the fault library, as build/test/NAME. The tests
# find it by the macro DEFINITION.
function(quillmark_test_child library name source definition)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "LINKS")
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${library} ${arg_LINKS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test)
    target_link_libraries(${library}_test PRIVATE test_faults)
    target_compile_definitions(${library}_test PRIVATE ${definition}="$<TARGET_FILE:${name}>")
    add_dependencies(${library}_test ${name})
endfunction()
