qx_add_test(tst_ddlscript LABEL unit SOURCES tst_ddlscript.cpp LIBS qx_ddl)
qx_add_test(tst_ddlcatalog LABEL db SOURCES tst_ddlcatalog.cpp LIBS qx_ddl)
qx_add_test(tst_tablecatalog LABEL db SOURCES tst_tablecatalog.cpp LIBS qx_ddl)
qx_add_test(tst_tableddl LABEL unit SOURCES tst_tableddl.cpp LIBS qx_ddl)
