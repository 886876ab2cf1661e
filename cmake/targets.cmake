# The two shapes every folder's CMakeLists.txt uses, so each lists only its sources and what it links.

# A static library of the project's own code: qb_library(<name> SOURCES ... LINKS ...)
function(qb_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE qb_warnings)
endfunction()

# One test executable of one target, registered with CTest: qb_tests(<name> SOURCES ... LINKS ...)
# Screens run under Qt's offscreen platform.
function(qb_tests name)
  cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LINKS} qb_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
