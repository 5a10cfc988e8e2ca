qx_add_test(tst_smoke LABEL db SOURCES tst_smoke.cpp)
