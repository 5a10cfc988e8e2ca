qx_add_test(tst_windowicons LABEL db SOURCES tst_windowicons.cpp LIBS qx_shell)
