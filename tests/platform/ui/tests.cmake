qx_add_test(tst_ui LABEL gui SOURCES tst_ui.cpp LIBS qx_ui)
qx_add_test(tst_images LABEL gui SOURCES tst_images.cpp LIBS qx_ui)
qx_add_test(tst_qttexts LABEL gui SOURCES tst_qttexts.cpp LIBS qx_ui)
qx_add_test(tst_toolkeys LABEL gui SOURCES tst_toolkeys.cpp LIBS qx_ui qx_qscintilla)
