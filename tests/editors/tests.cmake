qx_add_test(tst_defwindow LABEL db SOURCES tst_defwindow.cpp LIBS qx_editors)
qx_add_test(tst_objwindows LABEL db SOURCES tst_objwindows.cpp LIBS qx_editors)
qx_add_test(tst_wherepanel LABEL gui SOURCES table/tst_wherepanel.cpp LIBS qx_editors)
qx_add_test(tst_table LABEL db SOURCES table/tst_table.cpp LIBS qx_editors)
