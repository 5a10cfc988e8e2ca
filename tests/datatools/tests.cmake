# Data tools: backup and restore, the COPY loader, test data, object comparison.
qx_add_test(tst_toolargs LABEL unit SOURCES backup/tst_toolargs.cpp LIBS qx_datatools)
qx_add_test(tst_backup LABEL db SOURCES backup/tst_backup.cpp LIBS qx_datatools)
qx_add_test(tst_loader LABEL db SOURCES loader/tst_loader.cpp LIBS qx_datatools)
