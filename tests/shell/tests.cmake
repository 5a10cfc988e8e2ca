qx_add_test(tst_logon LABEL unit SOURCES tst_logon.cpp LIBS qx_shell)
qx_add_test(tst_logondialog LABEL gui SOURCES tst_logondialog.cpp LIBS qx_shell)
qx_add_test(tst_logonstore LABEL gui SOURCES tst_logonstore.cpp LIBS qx_shell)
qx_add_test(tst_mainlayout LABEL gui SOURCES tst_mainlayout.cpp LIBS qx_shell)
qx_add_test(tst_qxforms LABEL gui SOURCES tst_qxforms.cpp LIBS qx_shell)
# The object list needs the data-access layer and the object type codes.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/platform/pg/pgquery.h AND EXISTS ${PROJECT_SOURCE_DIR}/src/core/sql/qxsub_objtype.h)
  qx_add_test(tst_objectlist LABEL db gui SOURCES tst_objectlist.cpp LIBS qx_shell)
endif()
qx_add_test(tst_session LABEL db SOURCES tst_session.cpp LIBS qx_shell)
if(EXISTS ${PROJECT_SOURCE_DIR}/src/platform/pg/pgquery.h AND EXISTS ${PROJECT_SOURCE_DIR}/src/core/sql/qxsub_objtype.h)
  qx_add_test(tst_objectlistnames LABEL db gui SOURCES tst_objectlistnames.cpp LIBS qx_shell)
endif()
# Every box where a name is typed, read by one rule (renames, the paste's name
# dialog, the restore window's boxes): read back from the server.
qx_add_test(tst_typednames LABEL db gui SOURCES tst_typednames.cpp LIBS qx_admin qx_datatools qx_app)
