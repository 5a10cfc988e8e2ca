qx_add_test(tst_template LABEL gui SOURCES tst_template.cpp LIBS qx_shell)
