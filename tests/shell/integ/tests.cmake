qx_add_test(tst_sessionwindow LABEL db SOURCES tst_sessionwindow.cpp LIBS qx_shell)
qx_add_test(tst_sessionloss LABEL db gui SOURCES tst_sessionloss.cpp LIBS qx_shell)
