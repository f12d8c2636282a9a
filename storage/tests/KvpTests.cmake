# KVSTORE driven through its interface, with KVCORE's descriptions; both loaded at run
# time as a host loads them. The DepStorage fixture supplies the sample project.
elvane_test(kvp_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KvpFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/KvpStorageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/KvpMalformedTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KvpSourceTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/KvpLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KvpFuzzTest.cpp
          $<TARGET_OBJECTS:elvane_depstg_fixture> $<TARGET_OBJECTS:elvane_storage_stream>
  LIBS elvane_framework elvane_test_support ole32 uuid)
target_include_directories(kvp_tests PRIVATE ${CMAKE_SOURCE_DIR}/storage/stream ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(kvp_tests KVCORE KVDEPSTG KVSTORE KVRES)

# A project written by Storage, read back by python3-olefile.
target_compile_definitions(kvp_tests PRIVATE KVP_SAMPLE_PATH="Z:${CMAKE_CURRENT_BINARY_DIR}/sample.kvp"
  KVP_DAMAGED_FOLDER="Z:${CMAKE_CURRENT_LIST_DIR}/damaged")
elvane_test_cases(kvp_sample_write TEST kvp_tests FILTER KvpTest.WritesTheSampleForOutsideReaders)
set_tests_properties(kvp_sample_write PROPERTIES FIXTURES_SETUP kvp_sample)
add_test(NAME kvp_olefile_check
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/kvp_olefile_check.py ${CMAKE_CURRENT_BINARY_DIR}/sample.kvp Demo 300)
set_tests_properties(kvp_olefile_check PROPERTIES FIXTURES_REQUIRED kvp_sample)

# KVFILE driven through its interface, with KVCORE's components.
elvane_test(file_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileComponentTest.cpp $<TARGET_OBJECTS:elvane_depstg_fixture>
  LIBS elvane_framework elvane_test_support)
target_include_directories(file_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_dependencies(file_tests KVCORE KVDEPSTG KVFILE)
