qx_add_test(tst_sqlbuildmodel LABEL db SOURCES builder/tst_sqlbuildmodel.cpp LIBS qx_sqltools)
qx_add_test(tst_sqldesigner LABEL gui SOURCES builder/tst_sqldesigner.cpp LIBS qx_sqltools)
