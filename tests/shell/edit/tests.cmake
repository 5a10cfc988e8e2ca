qx_add_test(tst_mainedit LABEL gui SOURCES tst_mainedit.cpp LIBS qx_data)
qx_add_test(tst_mainedit_db LABEL db gui SOURCES tst_mainedit_db.cpp LIBS qx_data)
