# Each case writes a small source tree and a map, runs the check and compares
# its verdict (and, for a refusal, the finding it names) with what is
# expected.
cmake_minimum_required(VERSION 3.22)

set(_failures 0)

# case(<name> <map text> <expected finding or "">  <file> <content> ...)
function(check_case name map expected)
  set(_root ${QX_WORK}/${name})
  file(REMOVE_RECURSE ${_root})
  file(MAKE_DIRECTORY ${_root}/src)
  file(WRITE ${_root}/map.txt "${map}")
  set(_args ${ARGN})
  while(_args)
    list(POP_FRONT _args _file _content)
    file(WRITE ${_root}/src/${_file} "${_content}")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DQX_SRC=${_root}/src -DQX_MAP=${_root}/map.txt
                          -DQX_STAMP=${_root}/stamp -P ${QX_CHECK}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_ok TRUE)
  if(expected STREQUAL "")
    if(NOT _rc EQUAL 0 OR NOT EXISTS ${_root}/stamp)
      set(_ok FALSE)
    endif()
  else()
    string(FIND "${_err}" "${expected}" _at)
    if(_rc EQUAL 0 OR _at LESS 0 OR EXISTS ${_root}/stamp)
      set(_ok FALSE)
    endif()
  endif()
  if(NOT _ok)
    message(SEND_ERROR "case ${name}: expected '${expected}', exit ${_rc}:\n${_err}")
    math(EXPR _f "${_failures} + 1")
    set(_failures ${_f} PARENT_SCOPE)
  else()
    message(STATUS "case ${name}: ok")
  endif()
endfunction()

set(_map "sqltext=\nplatform/pg=sqltext\ncore=platform sqltext\ncore/options=\nshell/main=core platform\nsqltools/common=core\nsqltools/a=core sqltools/common shell/main\nsqltools/b=core\nadmin/x=core\n")

# A declared use of a sibling's common folder, a whole floor and a lower feature.
check_case(declared "${_map}" ""
  sqltools/a/fa.cpp "#include \"sqltools/common/c.h\"\n#include \"core/options/o.h\"\n#include \"shell/main/m.h\"\n#include <QString>\n"
  sqltools/common/c.h "#pragma once\n"
  core/options/o.h "#pragma once\n"
  shell/main/m.h "#include \"core/qxsub.h\"\n"
  core/qxsub.h "#pragma once\n")

# One feature including another feature's window.
check_case(undeclared_sibling "${_map}" "sqltools/a/fa.cpp: sqltools/a does not declare sqltools/b (sqltools/b/fb.h)"
  sqltools/a/fa.cpp "  #  include \"sqltools/b/fb.h\"\n"
  sqltools/b/fb.h "#pragma once\n")

# A tool group reaching into another tool group, even when the map says so.
check_case(sideways_use "sqltools/a=admin/x\nadmin/x=\n" "map: sqltools/a may not use admin/x"
  sqltools/a/fa.cpp "#include \"admin/x/fx.h\"\n"
  admin/x/fx.h "#pragma once\n")

# A lower floor including a window.
check_case(upward_use "shell/main=sqltools/a\nsqltools/a=\n" "map: shell/main may not use sqltools/a"
  shell/main/m.cpp "#include \"sqltools/a/fa.h\"\n"
  sqltools/a/fa.h "#pragma once\n")

# A higher group's name is its root files, not the whole group.
check_case(group_root_only "admin/x=shell\nshell=\nshell/main=\n" "admin/x/fx.cpp: admin/x does not declare shell/main"
  admin/x/fx.cpp "#include \"shell/root.h\"\n#include \"shell/main/m.h\"\n"
  shell/root.h "#pragma once\n"
  shell/main/m.h "#pragma once\n")

# A feature folder nobody declared.
check_case(undeclared_module "${_map}" "sqltools/c/fc.cpp: its module sqltools/c is not declared"
  sqltools/c/fc.cpp "int x;\n")

# The client library's header outside the data access layer.
check_case(client_header "${_map}" "the client library's header belongs to platform/pg"
  platform/pg/ok.cpp "#include <libpq-fe.h>\n"
  sqltools/a/fa.cpp "#include <libpq-fe.h>\n")

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) failed")
endif()
