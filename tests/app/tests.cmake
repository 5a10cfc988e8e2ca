# The program as a whole: its own process, and the files every part of it
# reads.
qx_add_test(tst_program LABEL gui SOURCES tst_program.cpp)
add_dependencies(tst_program quillon)
set_property(TEST tst_program APPEND PROPERTY ENVIRONMENT "QX_PROGRAM=$<TARGET_FILE:quillon>")
qx_add_test(tst_filereaders LABEL unit SOURCES tst_filereaders.cpp LIBS qx_app)
# Object windows of every kind with names that hold dots and quotes.
qx_add_test(tst_dottedwindows LABEL db gui SOURCES tst_dottedwindows.cpp LIBS qx_editors qx_sqltools qx_admin)
# Every editable grid cell of the windows typed into by keys, what it sends
# read back from the server.
qx_add_test(tst_editablecells LABEL db gui SOURCES tst_editablecells.cpp LIBS qx_editors qx_sqltools qx_admin qx_data qx_datatools)
# Tab and Shift+Tab through every window in the order its controls are read.
qx_add_test(tst_focuschain LABEL db gui SOURCES tst_focuschain.cpp LIBS qx_editors qx_sqltools qx_admin qx_datatools)
# The keys between the main window's child windows (the Window menu's list,
# Ctrl+Tab), and the keys kept in a window whose name box a run disabled.
qx_add_test(tst_windowkeys LABEL db gui SOURCES tst_windowkeys.cpp LIBS qx_editors qx_admin)
# Every list whose double click moves or opens something, double clicked
# with each button.
qx_add_test(tst_listclicks LABEL db gui SOURCES tst_listclicks.cpp LIBS qx_editors qx_admin qx_data qx_datatools)
# The window the user came from comes back with the keys on the control left
# in it: after a close, a Ctrl+Tab round, a run continued past a failure.
qx_add_test(tst_windowreturn LABEL db gui SOURCES tst_windowreturn.cpp LIBS qx_editors qx_sqltools qx_admin)
# The keys a menu shows, pressed where the user is: Ctrl+V in the object
# tree, the Edit menu opened by the keyboard over the SQL editor, Down and
# Enter on a list of one row, F5 on the tree.
qx_add_test(tst_menukeys LABEL db gui SOURCES tst_menukeys.cpp LIBS qx_editors qx_sqltools)
