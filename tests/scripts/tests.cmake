# The throwaway server script: a start whose first port is taken, and the
# ports it picks.
add_test(NAME tst_pgsandbox COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tst_pgsandbox.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(tst_pgsandbox PROPERTIES LABELS db TIMEOUT 300)
