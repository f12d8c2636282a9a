# Helpers every area's CMakeLists uses.

# Links the GCC run time statically so no libstdc++/libwinpthread DLL is needed beside
# our binaries, under Wine or on Windows.
function(elvane_static_runtime target)
  target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++
    -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive)
endfunction()

# A component library: a DLL that compiles the framework in and exports GetDllFactory.
# Usage: elvane_component_library(NAME SOURCES ... [DEF file.def])
function(elvane_component_library name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} $<TARGET_OBJECTS:elvane_framework>)
  target_link_libraries(${name} PRIVATE elvane_framework_headers)
  set_target_properties(${name} PROPERTIES PREFIX "")
  if(ARG_DEF)
    target_sources(${name} PRIVATE ${ARG_DEF})
  endif()
  elvane_static_runtime(${name})
endfunction()

# A GoogleTest executable; each test case becomes one ctest entry, listed under Wine.
# LOCK names a ctest resource lock its tests hold: tests that show windows on the shared
# Wine desktop ("desktop") run one at a time, so no test waits on another's modal box.
function(elvane_test name)
  cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  elvane_static_runtime(${name})
  set(properties)
  if(ARG_LOCK)
    set(properties PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    DISCOVERY_TIMEOUT 60
    ${properties})
endfunction()

# A benchmark executable: built by the "benchmarks" target only (never by the plain build)
# and run by `make bench`, which runs every *_bench.exe in the output folder under Wine.
# A benchmark prints its figures beside a checksum of its result and exits non-zero when the
# checksum is wrong.
function(elvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  elvane_static_runtime(${name})
  add_dependencies(benchmarks ${name})
endfunction()
