# Each case writes a small source tree and a map, runs the check and compares
# its verdict (and, for a refusal, each finding it names: file, line and
# rule) with what is expected.
cmake_minimum_required(VERSION 3.22)

set(_failures 0)
file(REMOVE_RECURSE ${QX_WORK})

# check_case(<name> <map text> <expected findings, one a line, or "">): the
# case's tree is written already under ${QX_WORK}/<name>/src.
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

# The map a case is checked against unless it brings its own.
set(_shared_map [==[
sqltext=
platform/pg=sqltext
core=platform sqltext
core/options=
shell/main=core platform
sqltools/common=core
sqltools/a=core sqltools/common shell/main
sqltools/b=core
admin/x=core
ddl=platform/pg sqltext
platform/lazy=
@qtcore=sqltext platform/pg ddl
]==])

# The cases, one after the other, each written as it is checked. A line
# "== case <name>" begins a case, and the lines up to its first section say
# what it is about. "== file <path>" is followed by the lines of a file of
# its tree (under src/; "== cr file <path>": with a carriage return alone
# for each line end), "== map" by the lines of its own map (the shared
# map otherwise), "== expect" by the findings the check must name, one a
# line; none: the tree must pass. Every line is kept as it is: blanks at
# its start, semicolons, brackets, an empty line.
set(_cases [==[
== case declared
A declared use of a sibling's common folder, a whole floor and a lower
feature, in each spelling; Qt's other modules where widgets are allowed;
QtCore where only QtCore is; the client library inside the data access
layer; names that only look like its calls.
== file sqltools/a/fa.cpp
#include "sqltools/common/c.h"
#include <core/options/o.h>
#include "../../shell/main/m.h"
#include "fa.h"
#include "./fa.h"
#include <QMessageBox>
#include <QtWidgets/QWidget>
int QPQx(int); int myPQthing(int); // PQ alone
== file sqltools/a/fa.h
#pragma once
== file sqltools/common/c.h
#pragma once
== file core/options/o.h
#pragma once
== file shell/main/m.h
#include "core/qxsub.h"
== file core/qxsub.h
#pragma once
== file ddl/d.cpp
#include <QString>
#include <QtCore/QStringList>
#include <QtEndian>
#include "QtCore/qglobal.h"
#include <vector>
#include "platform/pg/p.h"
== file platform/pg/p.h
#pragma once
#include <libpq-fe.h>
#include <pg_config.h>
inline int v() { return PQlibVersion(); }
== file platform/lazy/l.cpp
#include <libpq-fe.h>
int f() { return ::PQisthreadsafe (); }
== expect
== case undeclared_sibling
One feature including another feature's window, spelt from src/, with
angle brackets, from the including file's folder and by a detour.
== file sqltools/a/fa.cpp
// the window
  #  include "sqltools/b/fb.h"
#include <sqltools/b/fb.h>

#include "../b/fb.h"
#include "./../b/../b/fb.h"
#include <../src/sqltools/b/fb.h>
#include_next <sqltools/b/fb.h>
== file sqltools/b/fb.h
#pragma once
== expect
sqltools/a/fa.cpp:2: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:5: [module map] sqltools/a does not declare sqltools/b (../b/fb.h)
sqltools/a/fa.cpp:6: [module map] sqltools/a does not declare sqltools/b (./../b/../b/fb.h)
sqltools/a/fa.cpp:7: [module map] sqltools/a does not declare sqltools/b (../src/sqltools/b/fb.h)
sqltools/a/fa.cpp:8: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
== case computed_include
An include that names no file: the check could not say where it goes.
== file sqltools/a/fa.cpp
#define QX_WINDOW "sqltools/b/fb.h"
#include QX_WINDOW
== file sqltools/b/fb.h
#pragma once
== expect
sqltools/a/fa.cpp:2: [module map] an include names its file in quotes or angle brackets (#include QX_WINDOW)
== case sideways_use
A tool group reaching into another tool group, even when the map says so.
== file sqltools/a/fa.cpp
#include "admin/x/fx.h"
== file admin/x/fx.h
#pragma once
== map
sqltools/a=admin/x
admin/x=
== expect
map: sqltools/a may not use admin/x
== case upward_use
A lower floor including a window.
== file shell/main/m.cpp
#include "sqltools/a/fa.h"
== file sqltools/a/fa.h
#pragma once
== map
shell/main=sqltools/a
sqltools/a=
== expect
map: shell/main may not use sqltools/a
== case group_root_only
A higher group's name is its root files, not the whole group.
== file admin/x/fx.cpp
#include "shell/root.h"
#include "shell/main/m.h"
== file shell/root.h
#pragma once
== file shell/main/m.h
#pragma once
== map
admin/x=shell
shell=
shell/main=
== expect
admin/x/fx.cpp:2: [module map] admin/x does not declare shell/main
== case undeclared_module
A feature folder nobody declared.
== file sqltools/c/fc.cpp
int x;
== expect
sqltools/c/fc.cpp: [module map] its module sqltools/c is not declared
== case qtcore_only
A QtCore-only library reaching for the widgets or pictures, by a module's
folder, by a bare class name, quoted, through the system include folder, by
a detour through QtCore; the same include where widgets are allowed.
== file ddl/d.cpp
#include <QString>
#include <QtWidgets/QMessageBox>
#include <QMessageBox>
#include <QtGui/QColor>
#include "QtWidgets/QWidget"
#include <qt6/QtGui/qpixmap.h>
#include <QtCore/../QtGui/QImage>
#include <QGuiApplication>
#include <QtWidgets>
== file sqltext/s.h
#include <QtGui/QColor>
== file platform/pg/p.cpp
#include <QStringList>
#include <qfont.h>
== file sqltools/a/fa.cpp
#include <QtGui/QColor>
== expect
ddl/d.cpp:2: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets/QMessageBox)
ddl/d.cpp:3: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QMessageBox)
ddl/d.cpp:4: [QtCore only] ddl is built on QtCore alone and includes QtGui (QtGui/QColor)
ddl/d.cpp:5: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets/QWidget)
ddl/d.cpp:6: [QtCore only] ddl is built on QtCore alone and includes QtGui (qt6/QtGui/qpixmap.h)
ddl/d.cpp:7: [QtCore only] ddl is built on QtCore alone and includes QtGui (QtCore/../QtGui/QImage)
ddl/d.cpp:8: [QtCore only] ddl is built on QtCore alone and includes QtGui (QGuiApplication)
ddl/d.cpp:9: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets)
sqltext/s.h:1: [QtCore only] sqltext is built on QtCore alone and includes QtGui (QtGui/QColor)
platform/pg/p.cpp:2: [QtCore only] platform/pg is built on QtCore alone and includes QtGui (qfont.h)
== case client_library
The client library outside the data access layer: its header by any path,
and its functions called.
== file sqltools/a/fa.cpp
// version
#include <libpq-fe.h>
#include <postgresql/libpq-fe.h>
#include "internal/libpq-int.h"
#include <pg_config.h>
#include <libpq/libpq-fs.h>
#include <postgres_ext.h>

int v() { return PQlibVersion(); }
void *r(void *c) { return ::PQexec (c, "SELECT 1;"); }
== file ddl/d.cpp
#include "../../usr/include/postgresql/libpq-fe.h"
void f(void *r) { PQclear(r); }
== file platform/pg/p.cpp
#include <postgresql/libpq-fe.h>
int v() { return PQlibVersion(); }
== expect
sqltools/a/fa.cpp:2: [libpq] sqltools/a includes the client library's header (libpq-fe.h), which only platform/pg may
sqltools/a/fa.cpp:3: [libpq] sqltools/a includes the client library's header (postgresql/libpq-fe.h), which only platform/pg may
sqltools/a/fa.cpp:4: [libpq] sqltools/a includes the client library's header (internal/libpq-int.h), which only platform/pg may
sqltools/a/fa.cpp:5: [libpq] sqltools/a includes the client library's header (pg_config.h), which only platform/pg may
sqltools/a/fa.cpp:6: [libpq] sqltools/a includes the client library's header (libpq/libpq-fs.h), which only platform/pg may
sqltools/a/fa.cpp:7: [libpq] sqltools/a includes the client library's header (postgres_ext.h), which only platform/pg may
sqltools/a/fa.cpp:9: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
sqltools/a/fa.cpp:10: [libpq] sqltools/a calls the client library (PQexec), which only platform/pg may
ddl/d.cpp:1: [libpq] ddl includes the client library's header (../../usr/include/postgresql/libpq-fe.h), which only platform/pg may
ddl/d.cpp:2: [libpq] ddl calls the client library (PQclear), which only platform/pg may
== case bracket_in_comment
A bracket left open in an include line's comment: the lines after it are
read on their own all the same.
== file sqltools/a/fa.cpp
#include "sqltools/common/c.h" // a[
#include "sqltools/b/fb.h"
int f() { return PQlibVersion(); }
== file sqltools/b/fb.h
#pragma once
== file sqltools/common/c.h
#pragma once
== expect
sqltools/a/fa.cpp:2: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
== case comment_before_directive
An include after a comment, one over several lines among them, and with
comments between its words; "%:" for "#". Each finding names the line
its "#" stands on.
== file sqltools/a/fa.cpp
/* the window */ #include "sqltools/b/fb.h"
/* a comment
   over lines */ #include <sqltools/b/fb.h>
  /**/ # /* x */ include /* y */ "../b/fb.h"
%:include "sqltools/b/fb.h"
  %: include_next <sqltools/b/fb.h>
== file sqltools/b/fb.h
#pragma once
== expect
module map: 5 finding(s)
sqltools/a/fa.cpp:1: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:4: [module map] sqltools/a does not declare sqltools/b (../b/fb.h)
sqltools/a/fa.cpp:5: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:6: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
== case continued_lines
Lines joined by a backslash at their end: within an include, between its
words, inside its file name, and a comment's last line that takes the
next line with it. The lines after them keep their numbers.
== file sqltools/a/fa.cpp
#include \
  "sqltools/b/fb.h"
#inc\
lude "sqltools/b/fb.h"
#include "sqltools/b/\
fb.h"
int x; // the next line is this comment's too \
#include "sqltools/b/fb.h"
#include <sqltools/b/fb.h>
== file sqltools/b/fb.h
#pragma once
== expect
module map: 4 finding(s)
sqltools/a/fa.cpp:1: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:5: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:9: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
== case cr_line_ends
A file whose lines end in a carriage return alone.
== cr file sqltools/a/fa.cpp
#include "sqltools/common/c.h"
#include "sqltools/b/fb.h"
int f() { return PQlibVersion(); }
== file sqltools/b/fb.h
#pragma once
== file sqltools/common/c.h
#pragma once
== expect
sqltools/a/fa.cpp:2: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/fa.cpp:3: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
== case calls_spread
Calls of the client library with a comment or a line end before their
bracket, or a name cut by a joined line; names in comments are no calls.
Literals hold what would open a comment or a literal, and digit
separators and a literal's prefix open none: the calls after them are
still seen, and the names in comments after them are not.
== file sqltools/a/fa.cpp
void *r(void *c) { return PQexec /*x*/ (c, "SELECT 1"); }
void *s(void *c)
{
    return PQexec
        (c, "SELECT 2");
}
int t() { return PQ\
libVersion(); }
/* PQexec(c) in a comment, and
   PQclear(r) */ int u() { return PQlibVersion(); } // PQfinish(c)
const char *w = "/*"; int v() { return PQlibVersion(); } // "*/"
char q = '\''; int x() { return PQlibVersion(); } // it's
int n = 1'000; /* PQexec(c) */ char y = 'a'; // PQclear(r)
auto z = u8'a'; /* PQexec(c) */ char y2 = 'b';
== expect
module map: 6 finding(s)
sqltools/a/fa.cpp:1: [libpq] sqltools/a calls the client library (PQexec), which only platform/pg may
sqltools/a/fa.cpp:4: [libpq] sqltools/a calls the client library (PQexec), which only platform/pg may
sqltools/a/fa.cpp:7: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
sqltools/a/fa.cpp:10: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
sqltools/a/fa.cpp:11: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
sqltools/a/fa.cpp:12: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
== case other_file_kinds
Headers and included pieces under other names than .h and .cpp.
== file sqltools/a/fa.hpp
#include "sqltools/b/fb.h"
== file sqltools/a/calls.inc
int f() { return PQlibVersion(); }
== file sqltools/b/fb.h
#pragma once
== expect
sqltools/a/fa.hpp:1: [module map] sqltools/a does not declare sqltools/b (sqltools/b/fb.h)
sqltools/a/calls.inc:1: [libpq] sqltools/a calls the client library (PQlibVersion), which only platform/pg may
]==])

# The table is read a line at a time: a semicolon, a bracket or a
# backslash in a line would cut it or join it to the next in a list, so they
# travel as other characters and come back in each line.
string(ASCII 1 _semicolon)
string(ASCII 2 _open)
string(ASCII 3 _close)
string(ASCII 4 _backslash)
string(REGEX REPLACE "\n$" "" _text "${_cases}")
string(REPLACE "\\" "${_backslash}" _text "${_text}")
string(REPLACE ";" "${_semicolon}" _text "${_text}")
string(REPLACE "[" "${_open}" _text "${_text}")
string(REPLACE "]" "${_close}" _text "${_text}")
string(REPLACE "\n" ";" _lines "${_text}")

set(_name "")
set(_part "")
# Ends the section read so far: a file is written into the case's tree; the
# map and the findings are kept for the check.
macro(end_part)
  if(_part STREQUAL "file")
    if(_cr)
      string(REPLACE "\n" "\r" _body "${_body}")
    endif()
    file(WRITE ${QX_WORK}/${_name}/src/${_file} "${_body}")
  elseif(_part STREQUAL "map")
    set(_map "${_body}")
  elseif(_part STREQUAL "expect")
    string(REGEX REPLACE "\n$" "" _expect "${_body}")
  endif()
  set(_body "")
endmacro()
macro(end_case)
  end_part()
  if(NOT _name STREQUAL "")
    check_case(${_name} "${_map}" "${_expect}")
  endif()
endmacro()

foreach(_line IN LISTS _lines)
  string(REPLACE "${_semicolon}" ";" _line "${_line}")
  string(REPLACE "${_open}" "[" _line "${_line}")
  string(REPLACE "${_close}" "]" _line "${_line}")
  string(REPLACE "${_backslash}" "\\" _line "${_line}")
  # (what a marker names is taken before the section it ends is: that
  # matches expressions of its own)
  if(_line MATCHES "^== case (.+)$")
    set(_next ${CMAKE_MATCH_1})
    end_case()
    set(_name ${_next})
    set(_part about)
    set(_map "${_shared_map}")
    set(_expect "")
  elseif(_line MATCHES "^== (cr )?file (.+)$")
    set(_next ${CMAKE_MATCH_2})
    set(_next_cr "${CMAKE_MATCH_1}")
    end_part()
    set(_part file)
    set(_file ${_next})
    set(_cr "${_next_cr}")
  elseif(_line MATCHES "^== (map|expect)$")
    set(_next ${CMAKE_MATCH_1})
    end_part()
    set(_part ${_next})
  elseif(_line MATCHES "^== ")
    message(FATAL_ERROR "the table of cases has a marker it does not know: ${_line}")
  elseif(NOT _part STREQUAL "about")
    string(APPEND _body "${_line}\n")
  endif()
endforeach()
end_case()

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()
