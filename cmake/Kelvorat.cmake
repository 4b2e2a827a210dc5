# kv_add_gtest(<name> SOURCES ... [LIBS ...] [TIMEOUT s])
# Builds tests/<name> as one GoogleTest binary "test_<name>" and registers it with ctest.
function(kv_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE kvtest_support ${ARG_LIBS})
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORAT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# kv_add_subsystem(<name> [DEPS ...])
# The static library of a subsystem folder from every .cpp and .h in it (a new file joins at the next
# configure), and one benchmark program for each bench_*.cpp (linking the library; KV_SOURCE_DIR names
# the source tree). Folders that hold tools of their own list them after this call.
function(kv_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
  if(benches)
    list(REMOVE_ITEM sources ${benches})
  endif()
  if(NOT sources)
    # A subsystem without code yet: an empty library, so that others may name it.
    add_library(${name} INTERFACE)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC core ${ARG_DEPS})
  foreach(bench IN LISTS benches)
    get_filename_component(bname ${bench} NAME_WE)
    add_executable(${bname} ${bench})
    target_link_libraries(${bname} PRIVATE ${name})
    target_compile_definitions(${bname} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()

# kv_add_gtest_folder(<name> [LIBS ...] [TIMEOUT s] [SHARDS n])
# One GoogleTest binary test_<name> from every .cpp and .h of the calling tests folder, with the main
# form of the program available (tests/core/mainformenv.h). SHARDS n registers the binary n times
# with ctest, each running its share of the tests (GoogleTest sharding) in a process and database of
# its own, so that a long suite runs side by side.
function(kv_add_gtest_folder name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/core/mainformenv.cpp)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/core)
  target_link_libraries(test_${name} PRIVATE kvtest_support kvforms ${ARG_LIBS})
  target_compile_definitions(test_${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORAT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}_${i} COMMAND test_${name})
      set_tests_properties(${name}_${i} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVORAT_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()
