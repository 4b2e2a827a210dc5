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
