qx_add_test(tst_stdctl LABEL gui SOURCES tst_stdctl.cpp LIBS qx_core)
