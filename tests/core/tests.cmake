qx_add_test(tst_settings LABEL unit SOURCES tst_settings.cpp LIBS qx_core)
qx_add_test(tst_keyring LABEL unit SOURCES tst_keyring.cpp LIBS qx_core)
qx_add_test(tst_qxsub_text LABEL unit SOURCES tst_qxsub_text.cpp LIBS qx_core)
qx_add_test(tst_qxsub_msg LABEL gui SOURCES tst_qxsub_msg.cpp LIBS qx_core)
qx_add_test(tst_qxsub_settings LABEL gui SOURCES tst_qxsub_settings.cpp LIBS qx_core)
qx_add_test(tst_sqlparse LABEL unit SOURCES tst_sqlparse.cpp LIBS qx_core)
qx_add_test(tst_sqlformat LABEL unit SOURCES tst_sqlformat.cpp LIBS qx_core)
qx_add_test(tst_qxmemo LABEL gui SOURCES tst_qxmemo.cpp LIBS qx_core)
qx_add_test(tst_codeassist LABEL gui SOURCES tst_codeassist.cpp LIBS qx_core)
qx_add_test(tst_codeassist_db LABEL db SOURCES tst_codeassist_db.cpp LIBS qx_core)
qx_add_test(tst_sqlformat_db LABEL db SOURCES tst_sqlformat_db.cpp LIBS qx_core)
qx_add_test(tst_namebox LABEL gui SOURCES tst_namebox.cpp LIBS qx_core)

# A name box's shown text cannot be read: the compiler refuses each of its
# text readers (and accepts PickedName with the same command line, the one
# the build compiles the name box's own unit with).
add_test(NAME tst_nameboxread
  COMMAND ${CMAKE_COMMAND} -DQX_COMMANDS=${PROJECT_BINARY_DIR}/compile_commands.json
          -DQX_UNIT=${PROJECT_SOURCE_DIR}/src/core/ui/qxnamebox.cpp
          -DQX_SOURCE=${CMAKE_CURRENT_LIST_DIR}/nameboxread/reader.cpp
          -P ${CMAKE_CURRENT_LIST_DIR}/nameboxread/check.cmake)
set_tests_properties(tst_nameboxread PROPERTIES LABELS unit TIMEOUT 300)
