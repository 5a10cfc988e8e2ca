qx_add_test(tst_resframe LABEL db gui SOURCES tst_resframe.cpp LIBS qx_data)
qx_add_test(tst_resframe_ui LABEL gui SOURCES tst_resframe_ui.cpp LIBS qx_data)
qx_add_test(tst_frameedit LABEL gui SOURCES tst_frameedit.cpp LIBS qx_data)
