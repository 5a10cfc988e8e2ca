qx_add_test(tst_execproc LABEL gui SOURCES tst_execproc.cpp LIBS qx_sqltools)
qx_add_test(tst_source LABEL gui SOURCES tst_source.cpp LIBS qx_sqltools)
qx_add_test(tst_comment LABEL gui SOURCES tst_comment.cpp LIBS qx_sqltools)
qx_add_test(tst_field LABEL gui SOURCES tst_field.cpp LIBS qx_sqltools)
