qx_add_test(tst_pgtext LABEL unit SOURCES tst_pgtext.cpp LIBS qx_pg)
qx_add_test(tst_pg LABEL db SOURCES tst_pg.cpp LIBS qx_pg)
qx_add_test(tst_pgsqllex LABEL db SOURCES tst_pgsqllex.cpp LIBS qx_pg)
