qx_add_test(tst_textfile LABEL unit SOURCES tst_textfile.cpp LIBS qx_text)
qx_add_test(tst_jpformat LABEL unit SOURCES tst_jpformat.cpp LIBS qx_text)
qx_add_test(tst_fileread LABEL unit SOURCES tst_fileread.cpp LIBS qx_text)
