# Data tools: backup and restore, the COPY loader, test data, object comparison.
qx_add_test(tst_datagen LABEL unit SOURCES datagen/tst_datagen.cpp LIBS qx_datatools)
qx_add_test(tst_datagen_db LABEL db SOURCES datagen/tst_datagen_db.cpp LIBS qx_datatools)
qx_add_test(tst_datagen_window LABEL gui SOURCES datagen/tst_datagen_window.cpp LIBS qx_datatools)
