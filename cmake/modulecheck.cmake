# The module map, checked: run as a script at build time
#   cmake -DQX_SRC=<src folder> -DQX_MAP=<map file> [-DQX_STAMP=<file>] -P modulecheck.cmake
#
# A module is a feature folder (shell/main, sqltools/adviser, platform/pg), a
# group's own root files (editors, admin) or a library of one folder (sqltext,
# ddl). The map names, for every module, the modules whose headers it may
# include, or a whole floor below the windows (sqltext, platform, core, ddl);
# a higher group's name stands for its root files only (qx_module() in each
# group's modules.cmake). The check fails on:
#   - a source file whose module the map does not declare;
#   - an include of another module's header that its module does not declare;
#   - a declared use that goes up or sideways between groups (the floors, low
#     to high: sqltext, platform, ddl, core, shell, data, editors, the three
#     tool groups, app);
#   - the client library's header outside the data access layer.
# Every finding is listed with its file, then the build stops.

cmake_minimum_required(VERSION 3.22)

if(NOT QX_SRC OR NOT QX_MAP)
  message(FATAL_ERROR "modulecheck: QX_SRC and QX_MAP are required")
endif()

set(_levels sqltext=0 platform=1 ddl=2 core=3 shell=4 data=5 editors=6 sqltools=7 admin=7 datatools=7 app=8)

function(_qx_level group out)
  foreach(_l IN LISTS _levels)
    string(REPLACE "=" ";" _p "${_l}")
    list(GET _p 0 _g)
    list(GET _p 1 _n)
    if(_g STREQUAL group)
      set(${out} ${_n} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The module a file below src/ belongs to.
function(_qx_module_of rel out)
  string(REPLACE "/" ";" _parts "${rel}")
  list(LENGTH _parts _n)
  list(GET _parts 0 _g)
  if(_g STREQUAL "sqltext" OR _g STREQUAL "ddl")
    set(${out} ${_g} PARENT_SCOPE)
  elseif(_n GREATER 2)
    list(GET _parts 1 _f)
    set(${out} "${_g}/${_f}" PARENT_SCOPE)
  else()
    set(${out} ${_g} PARENT_SCOPE)
  endif()
endfunction()

function(_qx_group_of module out)
  string(REGEX REPLACE "/.*" "" _g "${module}")
  set(${out} ${_g} PARENT_SCOPE)
endfunction()

# The map: one line per module, "module=use use ...".
file(STRINGS "${QX_MAP}" _map_lines)
set(_modules)
foreach(_line IN LISTS _map_lines)
  if(NOT _line MATCHES "^([^=]+)=(.*)$")
    continue()
  endif()
  set(_m "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" _u "${CMAKE_MATCH_2}")
  list(APPEND _modules "${_m}")
  string(MAKE_C_IDENTIFIER "${_m}" _id)
  set(_uses_${_id} ${_u})
endforeach()

set(_errors)

# The declared uses follow the floors.
foreach(_m IN LISTS _modules)
  string(MAKE_C_IDENTIFIER "${_m}" _id)
  _qx_group_of("${_m}" _g)
  _qx_level("${_g}" _lm)
  if(_lm STREQUAL "")
    list(APPEND _errors "map: module ${_m} is in no known group")
    continue()
  endif()
  foreach(_u IN LISTS _uses_${_id})
    _qx_group_of("${_u}" _ug)
    _qx_level("${_ug}" _lu)
    if(_lu STREQUAL "")
      list(APPEND _errors "map: ${_m} uses ${_u}, which is in no known group")
    elseif(NOT _ug STREQUAL _g AND NOT _lu LESS _lm)
      list(APPEND _errors "map: ${_m} may not use ${_u} (a group on the same floor or above)")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE _files RELATIVE "${QX_SRC}" "${QX_SRC}/*.cpp" "${QX_SRC}/*.h")
list(SORT _files)
foreach(_rel IN LISTS _files)
  _qx_module_of("${_rel}" _m)
  list(FIND _modules "${_m}" _known)
  if(_known LESS 0)
    list(APPEND _errors "${_rel}: its module ${_m} is not declared in the module map")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${_m}" _id)
  file(STRINGS "${QX_SRC}/${_rel}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(_inc IN LISTS _incs)
    if(_inc MATCHES "<libpq-fe\\.h>|<libpq/|<pg_config")
      if(NOT _m STREQUAL "platform/pg" AND NOT _m STREQUAL "platform/lazy")
        list(APPEND _errors "${_rel}: the client library's header belongs to platform/pg (${_inc})")
      endif()
      continue()
    endif()
    if(NOT _inc MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(_path "${CMAKE_MATCH_1}")
    if(NOT EXISTS "${QX_SRC}/${_path}" OR IS_DIRECTORY "${QX_SRC}/${_path}")
      continue()
    endif()
    _qx_module_of("${_path}" _t)
    if(_t STREQUAL _m)
      continue()
    endif()
    _qx_group_of("${_t}" _tg)
    list(FIND _uses_${_id} "${_t}" _a)
    set(_b -1)
    if(_tg MATCHES "^(sqltext|platform|core|ddl)$")
      list(FIND _uses_${_id} "${_tg}" _b)
    endif()
    if(_a LESS 0 AND _b LESS 0)
      list(APPEND _errors "${_rel}: ${_m} does not declare ${_t} (${_path})")
    endif()
  endforeach()
endforeach()

if(_errors)
  list(LENGTH _errors _count)
  string(REPLACE ";" "\n  " _text "${_errors}")
  message(FATAL_ERROR "module map: ${_count} finding(s)\n  ${_text}\n"
    "A feature declares what it may use in its group's modules.cmake; a piece two "
    "features share moves to the group's common folder, and a window of another "
    "feature is opened through the wiring in src/app.")
endif()
if(QX_STAMP)
  file(WRITE "${QX_STAMP}" "ok\n")
endif()
