# Helpers every area's CMakeLists uses.

# Links the GCC run time statically so no libstdc++/libwinpthread DLL is needed beside
# our binaries, under Wine or on Windows.
# A library gives back, when it unloads, the per-thread slot its copy of the thread library
# took and the emergency exception pool its copy of the C++ run time allocated
# (cmake/runtime), so that unloading and loading it again does not add up.
function(elvane_static_runtime target)
  target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++
    -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/runtime/ThreadLibrarySlot.cpp
      ${CMAKE_SOURCE_DIR}/cmake/runtime/ExceptionPoolRelease.cpp)
  endif()
endfunction()

# Product code of TARGET compiles with the shared precompiled header of the platform and
# standard headers (elvane_product_pch); its flags stay the build type's.
function(elvane_product_code target)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  target_precompile_headers(${target} REUSE_FROM elvane_product_pch)
endfunction()

# A component library: a DLL that compiles the framework in and exports GetDllFactory.
# Usage: elvane_component_library(NAME SOURCES ... [DEF file.def])
function(elvane_component_library name)
  cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES} $<TARGET_OBJECTS:elvane_framework>)
  target_link_libraries(${name} PRIVATE elvane_framework_headers)
  set_target_properties(${name} PROPERTIES PREFIX "")
  elvane_product_code(${name})
  if(ARG_DEF)
    target_sources(${name} PRIVATE ${ARG_DEF})
  endif()
  elvane_static_runtime(${name})
  elvane_separate_debug_info(${name})
endfunction()

# A GoogleTest executable and the ctest entries that run it.
#
# Test code is built without optimisation (line tables only, for backtraces) and shares
# one precompiled header of GoogleTest and the platform headers; the code under test keeps
# the optimisation it ships with.
#
# Its cases run in SHARDS ctest entries (name-1, name-2, ...; one entry is just "name"),
# each one Wine process on a desktop of its own that runs every SHARDS-th case
# (cmake/run-gtest.py). Cases that elvane_test_cases gives an entry of their own are left
# out of these shares.
function(elvane_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${ELVANE_TEST_CODE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM elvane_test_pch)
  elvane_static_runtime(${name})
  set_property(TARGET ${name} PROPERTY ELVANE_SEPARATE_CASES "")
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  foreach(index RANGE 1 ${ARG_SHARDS})
    set(entry ${name})
    if(ARG_SHARDS GREATER 1)
      set(entry ${name}-${index})
    endif()
    math(EXPR shard "${index} - 1")
    _elvane_gtest_entry(${entry} ${name} --shard ${shard} --shards ${ARG_SHARDS}
      "--exclude=$<JOIN:$<TARGET_PROPERTY:${name},ELVANE_SEPARATE_CASES>,:>")
  endforeach()
endfunction()

# A ctest entry of its own for the cases of test executable TEST that FILTER matches (in
# GoogleTest's filter syntax, positive patterns only): for cases that hold a lock (LOCK,
# such as "clipboard" for the one clipboard of the machine) or set up a fixture other
# entries read. The executable's shares leave these cases out.
function(elvane_test_cases entry)
  cmake_parse_arguments(ARG "" "TEST;FILTER;LOCK" "" ${ARGN})
  _elvane_gtest_entry(${entry} ${ARG_TEST} --filter=${ARG_FILTER})
  set_property(TARGET ${ARG_TEST} APPEND PROPERTY ELVANE_SEPARATE_CASES ${ARG_FILTER})
  if(ARG_LOCK)
    set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
  endif()
endfunction()

# The inputs kept for a native fuzz target (fuzz/corpus/NAME), replayed under Wine by the
# test program's `replay` source through the same target functions the native build
# fuzzes (`targets`, from fuzz/targets). Only those sources see the corpus folder.
function(elvane_fuzz_corpus_cases test replay)
  set(sources "")
  foreach(source IN LISTS ARGN)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/fuzz/targets/${source})
  endforeach()
  target_sources(${test} PRIVATE ${sources})
  set_property(SOURCE ${replay} ${sources} TARGET_DIRECTORY ${test} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/fuzz/targets)
  set_property(SOURCE ${replay} TARGET_DIRECTORY ${test} APPEND PROPERTY COMPILE_DEFINITIONS
               ELVANE_FUZZ_CORPUS="Z:${CMAKE_SOURCE_DIR}/fuzz/corpus")
endfunction()

function(_elvane_gtest_entry entry target)
  add_test(NAME ${entry}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/run-gtest.py
            --wine-run ${CMAKE_BINARY_DIR}/wine-run.sh --launcher $<TARGET_FILE:elvane-own-desktop>
            --exe $<TARGET_FILE:${target}> --list-dir ${CMAKE_BINARY_DIR}/testcases ${ARGN}
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  # A share runs many cases; the runner stops any one case after five minutes itself.
  set_tests_properties(${entry} PROPERTIES TIMEOUT 3000)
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

# TARGET binds the functions it uses of each named system DLL (USER32, GDI32, ...) on their
# first call instead of at load: a process that loads TARGET but never calls into such a DLL
# does not load or start it (the window library's start alone is a large part of a short
# program's run under Wine). Call it before TARGET names any library that links those DLLs
# the plain way: the first library on the link line that has a function resolves it.
function(elvane_delay_load target)
  foreach(dll IN LISTS ARGN)
    string(TOLOWER ${dll} name)
    set(library ${CMAKE_BINARY_DIR}/delayload/lib${name}_delay.a)
    if(NOT TARGET elvane_delay_${name})
      find_library(ELVANE_IMPORT_${name} NAMES lib${name}.a REQUIRED)
      add_custom_command(OUTPUT ${library}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DIMPORT=${ELVANE_IMPORT_${name}}
                -DDLL=${dll}.dll -DOUT=${library} -P ${CMAKE_SOURCE_DIR}/cmake/delay_import.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delay_import.cmake
        VERBATIM)
      add_custom_target(elvane_delay_${name} DEPENDS ${library})
    endif()
    add_dependencies(${target} elvane_delay_${name})
    target_link_libraries(${target} PRIVATE ${library})
  endforeach()
endfunction()

# A shipped binary carries no debug information and no COFF symbol table: after each link
# both move to bin/.debug/NAME.debug, and the binary keeps a .gnu_debuglink naming that
# file, where gdb looks for it. Loading a DLL of tens of megabytes of debug sections was most of a Basic
# program's start-up. Every DLL and program that ships calls this where it is defined;
# tests, benchmarks and their helpers keep their debug information.
function(elvane_separate_debug_info target)
  # Sections start on whole pages in the file as well as in memory, so Wine maps the image
  # from the file instead of reading every section into fresh memory at each start.
  target_link_options(${target} PRIVATE LINKER:--file-alignment=0x1000)
  set(debug_folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/.debug)
  set(debug_file ${debug_folder}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_folder}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    VERBATIM)
  get_target_property(optional ${target} EXCLUDE_FROM_ALL)
  if(NOT optional)
    set_property(GLOBAL APPEND PROPERTY ELVANE_SHIPPED_BINARIES $<TARGET_FILE:${target}>)
  endif()
endfunction()

# Tests that every shipped binary the build makes has its debug information beside it,
# where gdb finds it (a source line of the Basic engine's ZelCompile), and its sections on
# whole pages of the file.
function(elvane_debug_links_test)
  get_property(binaries GLOBAL PROPERTY ELVANE_SHIPPED_BINARIES)
  add_test(NAME shipped_debug_links
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_debug_links.py --objcopy ${CMAKE_OBJCOPY}
            --objdump ${CMAKE_OBJDUMP} --function ZelCompile $<TARGET_FILE:kvvb> ${binaries})
  add_test(NAME shipped_page_layout
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check_page_layout.py --objdump ${CMAKE_OBJDUMP} ${binaries})
endfunction()

# A type library compiled from IDL by widl at build time and the resource script that
# embeds it: sets NAME_RC to the script configured from RC_IN, in which @NAME_TLB@ names
# the compiled library (the resource TYPELIB 1 of the server that carries it).
function(elvane_type_library name idl rc_in)
  find_program(ELVANE_WIDL NAMES x86_64-w64-mingw32-widl widl REQUIRED)
  find_path(ELVANE_STDOLE_DIR stdole32.tlb PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
            /usr/lib/wine/x86_64-windows /usr/lib64/wine/x86_64-windows NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(base ${idl} NAME_WE)
  set(${name}_TLB ${CMAKE_CURRENT_BINARY_DIR}/${base}.tlb)
  add_custom_command(OUTPUT ${${name}_TLB}
    COMMAND ${ELVANE_WIDL} --win64 -L ${ELVANE_STDOLE_DIR} -t -o ${${name}_TLB} ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${idl}
    COMMENT "widl: ${base}.tlb")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${base}.rc)
  configure_file(${rc_in} ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${${name}_TLB})
  set(${name}_RC ${rc} PARENT_SCOPE)
endfunction()
