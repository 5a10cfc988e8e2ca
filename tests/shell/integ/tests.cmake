qx_add_test(tst_sessionwindow LABEL db SOURCES tst_sessionwindow.cpp LIBS qx_shell)
