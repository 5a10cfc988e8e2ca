# The module map's check, run on small trees made for the purpose: what it
# lets through and what it stops.
qx_qt_include_root(_qx_qt_root)
add_test(NAME tst_modulecheck
  COMMAND ${CMAKE_COMMAND} -DQX_CHECK=${PROJECT_SOURCE_DIR}/cmake/modulecheck.cmake
          -DQX_WORK=${CMAKE_CURRENT_BINARY_DIR}/modulecheck -DQX_QT_INCLUDE=${_qx_qt_root}
          -P ${CMAKE_CURRENT_LIST_DIR}/tst_modulecheck.cmake)
set_tests_properties(tst_modulecheck PROPERTIES LABELS unit TIMEOUT 120)

# The check in a build: a small project on the same build helpers, whose
# program target alone is built, stops on a QtCore-only library's widget
# include.
add_test(NAME tst_modulecheck_build
  COMMAND ${CMAKE_COMMAND} -DQX_CMAKE=${PROJECT_SOURCE_DIR}/cmake
          -DQX_WORK=${CMAKE_CURRENT_BINARY_DIR}/modulecheck_build
          "-DQX_GENERATOR=${CMAKE_GENERATOR}" -DQX_CXX=${CMAKE_CXX_COMPILER}
          "-DQX_PREFIX_PATH=${CMAKE_PREFIX_PATH}"
          -P ${CMAKE_CURRENT_LIST_DIR}/tst_modulecheck_build.cmake)
set_tests_properties(tst_modulecheck_build PROPERTIES LABELS unit TIMEOUT 300)
