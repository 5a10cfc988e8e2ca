qx_add_test(tst_objectops LABEL db gui SOURCES tst_objectops.cpp LIBS qx_editors)
qx_add_test(tst_largeoid LABEL db gui SOURCES tst_largeoid.cpp LIBS qx_datatools qx_sqltools)
qx_add_test(tst_scriptnames LABEL db gui SOURCES tst_scriptnames.cpp LIBS qx_editors)
qx_add_test(tst_functionoid LABEL db gui SOURCES tst_functionoid.cpp LIBS qx_sqltools qx_editors)
