qx_add_test(tst_main LABEL gui SOURCES tst_main.cpp LIBS qx_shell)
