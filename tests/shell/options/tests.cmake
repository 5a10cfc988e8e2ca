qx_add_test(tst_options LABEL gui SOURCES tst_options.cpp LIBS qx_shell)
