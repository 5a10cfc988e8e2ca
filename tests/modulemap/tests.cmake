# The module map's check, run on small trees made for the purpose: what it
# lets through and what it stops.
add_test(NAME tst_modulecheck
  COMMAND ${CMAKE_COMMAND} -DQX_CHECK=${PROJECT_SOURCE_DIR}/cmake/modulecheck.cmake
          -DQX_WORK=${CMAKE_CURRENT_BINARY_DIR}/modulecheck
          -P ${CMAKE_CURRENT_LIST_DIR}/tst_modulecheck.cmake)
set_tests_properties(tst_modulecheck PROPERTIES LABELS unit TIMEOUT 120)
