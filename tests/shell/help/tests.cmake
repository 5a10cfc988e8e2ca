qx_add_test(tst_help LABEL gui SOURCES tst_help.cpp LIBS qx_shell)
