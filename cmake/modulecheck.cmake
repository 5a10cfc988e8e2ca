# The module map and the layer fences, checked: run as a script at build time
#   cmake -DQX_SRC=<src folder> -DQX_MAP=<map file> [-DQX_QT_INCLUDE=<Qt's include root>]
#         [-DQX_STAMP=<file>] -P modulecheck.cmake
#
# A module is a feature folder (shell/main, sqltools/adviser, platform/pg), a
# group's own root files (editors, admin) or a library of one folder (sqltext,
# ddl). The map names, for every module, the modules whose headers it may
# include, or a whole floor below the windows (sqltext, platform, core, ddl);
# a higher group's name stands for its root files only (qx_module() in each
# group's modules.cmake). Its line "@qtcore=<modules>" names the modules built
# on QtCore alone. The check fails on:
#   - a source file whose module the map does not declare;
#   - an include of another module's header that its module does not declare,
#     however it is spelt: "a/b.h", <a/b.h>, "../b/c.h", "./c.h" all name the
#     file the compiler would open;
#   - a declared use that goes up or sideways between groups (the floors, low
#     to high: sqltext, platform, ddl, core, shell, data, editors, the three
#     tool groups, app);
#   - in a QtCore-only module, an include of any other Qt module or of the
#     editor control, by its folder (<QtWidgets/QMessageBox>, <qt6/QtGui/...>)
#     or by its bare name (<QMessageBox>, looked up below QX_QT_INCLUDE);
#   - the client library outside the data access layer (platform/pg, and
#     platform/lazy that loads it): any of its headers, by any path, and any
#     call of one of its functions (PQ...( );
#   - an include that names no file (#include MACRO).
# Every finding is listed with its file and line and the rule it breaks, then
# the build stops.

cmake_minimum_required(VERSION 3.22)

if(NOT QX_SRC OR NOT QX_MAP)
  message(FATAL_ERROR "modulecheck: QX_SRC and QX_MAP are required")
endif()

set(_levels sqltext=0 platform=1 ddl=2 core=3 shell=4 data=5 editors=6 sqltools=7 admin=7 datatools=7 app=8)
set(_libpq_modules platform/pg platform/lazy)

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
set(_qtcore_modules)
foreach(_line IN LISTS _map_lines)
  if(NOT _line MATCHES "^([^=]+)=(.*)$")
    continue()
  endif()
  set(_m "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" _u "${CMAKE_MATCH_2}")
  if(_m STREQUAL "@qtcore")
    list(APPEND _qtcore_modules ${_u})
    continue()
  endif()
  list(APPEND _modules "${_m}")
  string(MAKE_C_IDENTIFIER "${_m}" _id)
  set(_uses_${_id} ${_u})
endforeach()

set(_errors)
set(_rules)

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
if(_errors)
  list(APPEND _rules map)
endif()

# The source lines the rules look at: includes, and calls of the client
# library (an identifier starting with PQ and a capital or small letter,
# then an opening parenthesis).
set(_include_re "^[ \t]*#[ \t]*include(_next)?")
set(_pqcall_re "(^|[^A-Za-z0-9_])(PQ[A-Za-z][A-Za-z0-9_]*)[ \t]*\\(")
set(_client_header_re "(^|/)(libpq[^/]*|pg_config[^/]*|postgres(_ext|_fe)?\\.h|pqexpbuffer\\.h)$|(^|/)(postgresql|pgsql|libpq)/")
# A folder of Qt's include root other than QtCore: another Qt module, or the
# editor control built on the widgets.
set(_qt_folder_re "(^|/)(Qt[A-Za-z0-9]+|Qsci)/")

cmake_path(SET _src_prefix NORMALIZE "${QX_SRC}/")
string(LENGTH "${_src_prefix}" _src_prefix_length)
file(GLOB_RECURSE _files RELATIVE "${QX_SRC}" "${QX_SRC}/*.cpp" "${QX_SRC}/*.h")
list(SORT _files)
foreach(_rel IN LISTS _files)
  _qx_module_of("${_rel}" _m)
  list(FIND _modules "${_m}" _known)
  if(_known LESS 0)
    list(APPEND _errors "${_rel}: [module map] its module ${_m} is not declared in the module map")
    list(APPEND _rules map)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${_m}" _id)
  list(FIND _qtcore_modules "${_m}" _qtcore)
  list(FIND _libpq_modules "${_m}" _libpq)
  get_filename_component(_dir "${QX_SRC}/${_rel}" DIRECTORY)
  file(STRINGS "${QX_SRC}/${_rel}" _lines ENCODING UTF-8 REGEX "${_include_re}|PQ[A-Za-z]")
  set(_found)   # "<index of the line>|<finding>" of this file
  set(_i -1)
  foreach(_line IN LISTS _lines)
    math(EXPR _i "${_i} + 1")
    if(NOT _line MATCHES "${_include_re}")
      if(_libpq LESS 0 AND _line MATCHES "${_pqcall_re}")
        list(APPEND _found "${_i}|[libpq] ${_m} calls the client library (${CMAKE_MATCH_2}), which only platform/pg may")
        list(APPEND _rules libpq)
      endif()
      continue()
    endif()
    if(_line MATCHES "${_include_re}[ \t]*<([^>]*)>")
      set(_path "${CMAKE_MATCH_2}")
      set(_quoted FALSE)
    elseif(_line MATCHES "${_include_re}[ \t]*\"([^\"]*)\"")
      set(_path "${CMAKE_MATCH_2}")
      set(_quoted TRUE)
    else()
      string(STRIP "${_line}" _text)
      string(REPLACE ";" "," _text "${_text}")
      list(APPEND _found "${_i}|[module map] an include names its file in quotes or angle brackets (${_text})")
      list(APPEND _rules map)
      continue()
    endif()

    if(_path MATCHES "${_client_header_re}")
      if(_libpq LESS 0)
        list(APPEND _found "${_i}|[libpq] ${_m} includes the client library's header (${_path}), which only platform/pg may")
        list(APPEND _rules libpq)
      endif()
      continue()
    endif()

    # The file the compiler opens: a quoted name next to the including file
    # first, then (either spelling) from src/.
    set(_target "")
    set(_candidates "${QX_SRC}/${_path}")
    if(IS_ABSOLUTE "${_path}")
      set(_candidates "${_path}")
    elseif(_quoted)
      list(PREPEND _candidates "${_dir}/${_path}")
    endif()
    foreach(_c IN LISTS _candidates)
      if(EXISTS "${_c}" AND NOT IS_DIRECTORY "${_c}")
        cmake_path(SET _c NORMALIZE "${_c}")
        string(FIND "${_c}" "${_src_prefix}" _in)
        if(_in EQUAL 0)
          string(SUBSTRING "${_c}" ${_src_prefix_length} -1 _target)
        endif()
        break()
      endif()
    endforeach()

    if(_target STREQUAL "")
      if(_qtcore LESS 0)
        continue()
      endif()
      # Not ours: in a QtCore-only module, no other part of Qt.
      set(_qt "")
      string(REGEX REPLACE "(^|/)QtCore/" "\\1" _other "${_path}")
      if(_other MATCHES "${_qt_folder_re}")
        set(_qt "${CMAKE_MATCH_2}")
      elseif(QX_QT_INCLUDE AND NOT _path MATCHES "/" AND _path MATCHES "^[Qq]"
             AND NOT EXISTS "${QX_QT_INCLUDE}/QtCore/${_path}")
        file(GLOB _owner "${QX_QT_INCLUDE}/*/${_path}")
        if(_owner)
          list(GET _owner 0 _owner)
          get_filename_component(_owner "${_owner}" DIRECTORY)
          get_filename_component(_qt "${_owner}" NAME)
        endif()
      endif()
      if(NOT _qt STREQUAL "")
        list(APPEND _found "${_i}|[QtCore only] ${_m} is built on QtCore alone and includes ${_qt} (${_path})")
        list(APPEND _rules qtcore)
      endif()
      continue()
    endif()

    # (_qx_module_of and _qx_group_of, written out: this runs for every include)
    if(_target MATCHES "^((sqltext|ddl)/|([^/]+)/[^/]+/)")
      if(CMAKE_MATCH_2)
        set(_tg "${CMAKE_MATCH_2}")
        set(_t "${_tg}")
      else()
        set(_tg "${CMAKE_MATCH_3}")
        string(REGEX REPLACE "/$" "" _t "${CMAKE_MATCH_1}")
      endif()
    else()
      string(REGEX REPLACE "/.*" "" _t "${_target}")
      set(_tg "${_t}")
    endif()
    if(_t STREQUAL _m)
      continue()
    endif()
    list(FIND _uses_${_id} "${_t}" _a)
    set(_b -1)
    if(_tg MATCHES "^(sqltext|platform|core|ddl)$")
      list(FIND _uses_${_id} "${_tg}" _b)
    endif()
    if(_a LESS 0 AND _b LESS 0)
      list(APPEND _found "${_i}|[module map] ${_m} does not declare ${_t} (${_path})")
      list(APPEND _rules map)
    endif()
  endforeach()

  if(_found)
    # The line numbers, looked up only for a file with findings: each line
    # the filter kept is found in the text after the one before it.
    file(READ "${QX_SRC}/${_rel}" _text)
    set(_numbers)
    set(_at 0)
    set(_line_no 1)
    foreach(_line IN LISTS _lines)
      string(SUBSTRING "${_text}" ${_at} -1 _rest)
      string(FIND "${_rest}" "${_line}" _pos)
      if(_pos LESS 0)
        list(APPEND _numbers "?")
        continue()
      endif()
      string(SUBSTRING "${_rest}" 0 ${_pos} _before)
      string(REGEX MATCHALL "\n" _newlines "${_before}")
      list(LENGTH _newlines _n)
      math(EXPR _line_no "${_line_no} + ${_n}")
      string(LENGTH "${_line}" _len)
      math(EXPR _at "${_at} + ${_pos} + ${_len}")
      list(APPEND _numbers ${_line_no})
    endforeach()
    foreach(_f IN LISTS _found)
      string(FIND "${_f}" "|" _bar)
      string(SUBSTRING "${_f}" 0 ${_bar} _k)
      math(EXPR _bar "${_bar} + 1")
      string(SUBSTRING "${_f}" ${_bar} -1 _what)
      list(GET _numbers ${_k} _n)
      list(APPEND _errors "${_rel}:${_n}: ${_what}")
    endforeach()
  endif()
endforeach()

if(_errors)
  list(LENGTH _errors _count)
  string(REPLACE ";" "\n  " _text "${_errors}")
  list(REMOVE_DUPLICATES _rules)
  set(_why)
  if("map" IN_LIST _rules)
    string(APPEND _why "[module map] A feature declares what it may use in its group's modules.cmake; "
      "includes are written from src/ (\"ddl/table.h\"), and another spelling names the same file. "
      "A piece two features share moves to the group's common folder, and a window of another "
      "feature is opened through the wiring in src/app.\n")
  endif()
  if("qtcore" IN_LIST _rules)
    string(APPEND _why "[QtCore only] The SQL text, platform/base, text, store, pg, xlsx and ddl see "
      "QtCore only: what needs a widget or a picture belongs to the floors above, which call down.\n")
  endif()
  if("libpq" IN_LIST _rules)
    string(APPEND _why "[libpq] The client library is used only inside platform/pg: ask "
      "pg::Connection for what it offers.\n")
  endif()
  message(FATAL_ERROR "module map: ${_count} finding(s)\n  ${_text}\n${_why}")
endif()
if(QX_STAMP)
  file(WRITE "${QX_STAMP}" "ok\n")
endif()
