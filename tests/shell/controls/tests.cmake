qx_add_test(tst_comctrls LABEL gui SOURCES tst_comctrls.cpp LIBS qx_shell)
