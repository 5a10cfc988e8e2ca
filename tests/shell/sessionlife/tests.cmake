qx_add_test(tst_sessionlife LABEL db SOURCES tst_sessionlife.cpp LIBS qx_shell)
