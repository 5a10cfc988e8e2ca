qx_add_test(tst_defwindow LABEL db SOURCES tst_defwindow.cpp LIBS qx_editors)
qx_add_test(tst_keyedwindows LABEL db SOURCES keyed/tst_keyedwindows.cpp LIBS qx_editors)
qx_add_test(tst_objwindows LABEL db SOURCES tst_objwindows.cpp LIBS qx_editors)
