qx_add_test(tst_main LABEL gui SOURCES tst_main.cpp LIBS qx_shell)
qx_add_test(tst_statuscount LABEL db gui SOURCES tst_statuscount.cpp LIBS qx_shell)
