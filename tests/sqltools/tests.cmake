qx_add_test(tst_execproc LABEL gui SOURCES tst_execproc.cpp LIBS qx_sqltools)
qx_add_test(tst_source LABEL gui SOURCES tst_source.cpp LIBS qx_sqltools)
