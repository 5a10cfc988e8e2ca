qx_add_test(tst_logon LABEL unit SOURCES tst_logon.cpp LIBS qx_shell)
qx_add_test(tst_logondialog LABEL gui SOURCES tst_logondialog.cpp LIBS qx_shell)
qx_add_test(tst_logonstore LABEL gui SOURCES tst_logonstore.cpp LIBS qx_shell)
qx_add_test(tst_mainlayout LABEL gui SOURCES tst_mainlayout.cpp LIBS qx_shell)
qx_add_test(tst_qxforms LABEL gui SOURCES tst_qxforms.cpp LIBS qx_shell)
# The object list needs the data-access layer and the object type codes.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/platform/pg/pgquery.h AND EXISTS ${PROJECT_SOURCE_DIR}/src/core/qxsub_objtype.h)
  qx_add_test(tst_objectlist LABEL db SOURCES tst_objectlist.cpp LIBS qx_shell)
endif()
