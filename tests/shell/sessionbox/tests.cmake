qx_add_test(tst_sessionbox LABEL gui SOURCES tst_sessionbox.cpp LIBS qx_shell)
