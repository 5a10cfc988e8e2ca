# Data tools: backup and restore, the COPY loader, test data, object comparison.
qx_add_test(tst_compare LABEL unit SOURCES compare/tst_compare.cpp LIBS qx_datatools)
qx_add_test(tst_compare_db LABEL db SOURCES compare/tst_compare_db.cpp LIBS qx_datatools)
qx_add_test(tst_comp LABEL gui SOURCES compare/tst_comp.cpp LIBS qx_datatools)
qx_add_test(tst_toolargs LABEL unit SOURCES backup/tst_toolargs.cpp LIBS qx_datatools)
qx_add_test(tst_backup LABEL db SOURCES backup/tst_backup.cpp LIBS qx_datatools)
qx_add_test(tst_loader LABEL db SOURCES loader/tst_loader.cpp LIBS qx_datatools)
