# Each case writes a small source tree and a map, runs the check and compares
# its verdict (and, for a refusal, each finding it names: file, line and
# rule) with what is expected.
cmake_minimum_required(VERSION 3.22)

set(_failures 0)
file(REMOVE_RECURSE ${QX_WORK})

# case_file(<case> <file> <content>): a file of the case's tree (one at a
# time: a list would split the text at its semicolons).
function(case_file name file content)
  file(WRITE ${QX_WORK}/${name}/src/${file} "${content}")
endfunction()

# check_case(<name> <map text> <expected findings, one a line, or "">)
function(check_case name map expected)
  set(_root ${QX_WORK}/${name})
  file(WRITE ${_root}/map.txt "${map}")
  file(REMOVE ${_root}/stamp)
  execute_process(COMMAND ${CMAKE_COMMAND} -DQX_SRC=${_root}/src -DQX_MAP=${_root}/map.txt
                          -DQX_QT_INCLUDE=${QX_QT_INCLUDE} -DQX_STAMP=${_root}/stamp -P ${QX_CHECK}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  # (the message is wrapped at the terminal's width: compare it unwrapped)
  string(REGEX REPLACE "[ \n]+" " " _flat "${_err}")
  set(_ok TRUE)
  if(expected STREQUAL "")
    if(NOT _rc EQUAL 0 OR NOT EXISTS ${_root}/stamp)
      set(_ok FALSE)
    endif()
  else()
    if(_rc EQUAL 0 OR EXISTS ${_root}/stamp)
      set(_ok FALSE)
    endif()
    string(REPLACE "\n" ";" _expected "${expected}")
    foreach(_e IN LISTS _expected)
      string(FIND "${_flat}" "${_e}" _at)
      if(_at LESS 0)
        set(_ok FALSE)
        string(APPEND _missing "\n  missing: ${_e}")
      endif()
    endforeach()
  endif()
  if(NOT _ok)
    message(SEND_ERROR "case ${name}: expected '${expected}', exit ${_rc}:${_missing}\n${_err}")
    math(EXPR _f "${_failures} + 1")
    set(_failures ${_f} PARENT_SCOPE)
  else()
    message(STATUS "case ${name}: ok")
  endif()
endfunction()

set(_map "sqltext=\nplatform/pg=sqltext\ncore=platform sqltext\ncore/options=\nshell/main=core platform\nsqltools/common=core\nsqltools/a=core sqltools/common shell/main\nsqltools/b=core\nadmin/x=core\nddl=platform/pg sqltext\nplatform/lazy=\n@qtcore=sqltext platform/pg ddl\n")

# A declared use of a sibling's common folder, a whole floor and a lower
# feature, in each spelling; Qt's other modules where widgets are allowed;
# QtCore where only QtCore is; the client library inside the data access
# layer; names that only look like its calls.
case_file(declared sqltools/a/fa.cpp
  "#include \"sqltools/common/c.h\"\n#include <core/options/o.h>\n#include \"../../shell/main/m.h\"\n#include \"fa.h\"\n#include \"./fa.h\"\n#include <QMessageBox>\n#include <QtWidgets/QWidget>\nint QPQx(int); int myPQthing(int); // PQ alone\n")
case_file(declared sqltools/a/fa.h
  "#pragma once\n")
case_file(declared sqltools/common/c.h
  "#pragma once\n")
case_file(declared core/options/o.h
  "#pragma once\n")
case_file(declared shell/main/m.h
  "#include \"core/qxsub.h\"\n")
case_file(declared core/qxsub.h
  "#pragma once\n")
case_file(declared ddl/d.cpp
  "#include <QString>\n#include <QtCore/QStringList>\n#include <QtEndian>\n#include \"QtCore/qglobal.h\"\n#include <vector>\n#include \"platform/pg/p.h\"\n")
case_file(declared platform/pg/p.h
  "#pragma once\n#include <libpq-fe.h>\n#include <pg_config.h>\ninline int v() { return PQlibVersion(); }\n")
case_file(declared platform/lazy/l.cpp
  "#include <libpq-fe.h>\nint f() { return ::PQisthreadsafe (); }\n")
check_case(declared "${_map}"
  "")

# One feature including another feature's window, spelt from src/, with
# angle brackets, from the including file's folder and by a detour.
case_file(undeclared_sibling sqltools/a/fa.cpp
  "// the window\n  #  include \"sqltools/b/fb.h\"\n#include <sqltools/b/fb.h>\n\n#include \"../b/fb.h\"\n#include \"./../b/../b/fb.h\"\n#include <../src/sqltools/b/fb.h>\n#include_next <sqltools/b/fb.h>\n")
case_file(undeclared_sibling sqltools/b/fb.h
  "#pragma once\n")
check_case(undeclared_sibling "${_map}"
  "sqltools/a/fa.cpp:2: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:5: [module map] sqltools/a does not declare sqltools/b (../b/fb.h)
sqltools/a/fa.cpp:6: [module map] sqltools/a does not declare sqltools/b (./../b/../b/fb.h)
sqltools/a/fa.cpp:7: [module map] sqltools/a does not declare sqltools/b (../src/sqltools/b/fb.h)
sqltools/a/fa.cpp:8: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)")

# An include that names no file: the check could not say where it goes.
case_file(computed_include sqltools/a/fa.cpp
  "#define QX_WINDOW \"sqltools/b/fb.h\"\n#include QX_WINDOW\n")
case_file(computed_include sqltools/b/fb.h
  "#pragma once\n")
check_case(computed_include "${_map}"
  "sqltools/a/fa.cpp:2: [module map] an include names its file in quotes or angle brackets (#include QX_WINDOW)")

# A tool group reaching into another tool group, even when the map says so.
case_file(sideways_use sqltools/a/fa.cpp
  "#include \"admin/x/fx.h\"\n")
case_file(sideways_use admin/x/fx.h
  "#pragma once\n")
check_case(sideways_use "sqltools/a=admin/x\nadmin/x=\n"
  "map: sqltools/a may not use admin/x")

# A lower floor including a window.
case_file(upward_use shell/main/m.cpp
  "#include \"sqltools/a/fa.h\"\n")
case_file(upward_use sqltools/a/fa.h
  "#pragma once\n")
check_case(upward_use "shell/main=sqltools/a\nsqltools/a=\n"
  "map: shell/main may not use sqltools/a")

# A higher group's name is its root files, not the whole group.
case_file(group_root_only admin/x/fx.cpp
  "#include \"shell/root.h\"\n#include \"shell/main/m.h\"\n")
case_file(group_root_only shell/root.h
  "#pragma once\n")
case_file(group_root_only shell/main/m.h
  "#pragma once\n")
check_case(group_root_only "admin/x=shell\nshell=\nshell/main=\n"
  "admin/x/fx.cpp:2: [module map] admin/x does not declare shell/main")

# A feature folder nobody declared.
case_file(undeclared_module sqltools/c/fc.cpp
  "int x;\n")
check_case(undeclared_module "${_map}"
  "sqltools/c/fc.cpp: [module map] its module sqltools/c is not declared")

# A QtCore-only library reaching for the widgets or pictures, by a module's
# folder, by a bare class name, quoted, through the system include folder, by
# a detour through QtCore; the same include where widgets are allowed.
case_file(qtcore_only ddl/d.cpp
  "#include <QString>\n#include <QtWidgets/QMessageBox>\n#include <QMessageBox>\n#include <QtGui/QColor>\n#include \"QtWidgets/QWidget\"\n#include <qt6/QtGui/qpixmap.h>\n#include <QtCore/../QtGui/QImage>\n#include <QGuiApplication>\n#include <QtWidgets>\n")
case_file(qtcore_only sqltext/s.h
  "#include <QtGui/QColor>\n")
case_file(qtcore_only platform/pg/p.cpp
  "#include <QStringList>\n#include <qfont.h>\n")
case_file(qtcore_only sqltools/a/fa.cpp
  "#include <QtGui/QColor>\n")
check_case(qtcore_only "${_map}"
  "ddl/d.cpp:2: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets/QMessageBox)
ddl/d.cpp:3: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QMessageBox)
ddl/d.cpp:4: [QtCore only] ddl is built on QtCore alone and includes QtGui (QtGui/QColor)
ddl/d.cpp:5: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets/QWidget)
ddl/d.cpp:6: [QtCore only] ddl is built on QtCore alone and includes QtGui (qt6/QtGui/qpixmap.h)
ddl/d.cpp:7: [QtCore only] ddl is built on QtCore alone and includes QtGui (QtCore/../QtGui/QImage)
ddl/d.cpp:8: [QtCore only] ddl is built on QtCore alone and includes QtGui (QGuiApplication)
ddl/d.cpp:9: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets)
sqltext/s.h:1: [QtCore only] sqltext is built on QtCore alone and includes QtGui (QtGui/QColor)
platform/pg/p.cpp:2: [QtCore only] platform/pg is built on QtCore alone and includes QtGui (qfont.h)")

# The client library outside the data access layer: its header by any path,
# and its functions called.
case_file(client_library sqltools/a/fa.cpp
  "// version\n#include <libpq-fe.h>\n#include <postgresql/libpq-fe.h>\n#include \"internal/libpq-int.h\"\n#include <pg_config.h>\n#include <libpq/libpq-fs.h>\n#include <postgres_ext.h>\n\nint v() { return PQlibVersion(); }\nvoid *r(void *c) { return ::PQexec (c, \"SELECT 1;\"); }\n")
case_file(client_library ddl/d.cpp
  "#include \"../../usr/include/postgresql/libpq-fe.h\"\nvoid f(void *r) { PQclear(r); }\n")
case_file(client_library platform/pg/p.cpp
  "#include <postgresql/libpq-fe.h>\nint v() { return PQlibVersion(); }\n")
check_case(client_library "${_map}"
  "sqltools/a/fa.cpp:2: [libpq] sqltools/a includes the client library's header (libpq-fe.h), which only platform/pg may
sqltools/a/fa.cpp:3: [libpq] sqltools/a includes the client library's header (postgresql/libpq-fe.h), which only platform/pg may
sqltools/a/fa.cpp:4: [libpq] sqltools/a includes the client library's header (internal/libpq-int.h), which only platform/pg may
sqltools/a/fa.cpp:5: [libpq] sqltools/a includes the client library's header (pg_config.h), which only platform/pg may
sqltools/a/fa.cpp:6: [libpq] sqltools/a includes the client library's header (libpq/libpq-fs.h), which only platform/pg may
sqltools/a/fa.cpp:7: [libpq] sqltools/a includes the client library's header (postgres_ext.h), which only platform/pg may
sqltools/a/fa.cpp:9: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
sqltools/a/fa.cpp:10: [libpq] sqltools/a calls the client library (PQexec), which only platform/pg may
ddl/d.cpp:1: [libpq] ddl includes the client library's header (../../usr/include/postgresql/libpq-fe.h), which only platform/pg may
ddl/d.cpp:2: [libpq] ddl calls the client library (PQclear), which only platform/pg may")

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()
