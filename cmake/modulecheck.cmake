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

# A file is read as the compiler reads it, not line by line as text: its
# line ends are LF, CRLF or a CR alone; a backslash at a line's end joins the
# next line to it; a comment (/* */ or //, but not inside a string or a
# character literal) is a blank; "%:" is "#". What the compiler never sees as
# a line end (a joined line's, one inside a block comment) stays in the text
# as the mark _qx_gone, so a finding still names the line of the file it
# stands on. The text is kept in one string, never a list: ";" and the
# brackets a list reads (a "[" left open would join every later line into
# one element) travel as other characters and come back in what a finding
# quotes.
string(ASCII 1 _qx_semicolon)
string(ASCII 2 _qx_open)
string(ASCII 3 _qx_close)
string(ASCII 4 _qx_comment_begin)
string(ASCII 5 _qx_comment_end)
string(ASCII 6 _qx_gone)
# What the scan keeps whole: a string literal, a character literal; in a
# file with digit separators (1'000) also such a number, and a character
# literal with its prefix (so u8'x' is not a number's separator); and what it
# takes out: a comment.
set(_qx_kept_re "\"[^\"\\\\\n]*(\\\\.[^\"\\\\\n]*)*\"|'[^'\\\\\n]*(\\\\.[^'\\\\\n]*)*'")
set(_qx_kept_numbers_re "${_qx_kept_re}|(u8|u|U|L)'[^'\\\\\n]*(\\\\.[^'\\\\\n]*)*'|[0-9][0-9A-Za-z_.]*'[0-9A-Za-z_]([0-9A-Za-z_.]|'[0-9A-Za-z_])*")
set(_qx_comment_re "/\\*[^*]*\\*+([^*/][^*]*\\*+)*/|//[^\n]*")

# The text of `file` as the compiler reads it (see above), between two line
# ends.
function(_qx_read_code file out)
  file(READ "${file}" _t)
  string(REPLACE "\r\n" "\n" _t "${_t}")
  string(REPLACE "\r" "\n" _t "${_t}")
  string(REPLACE ";" "${_qx_semicolon}" _t "${_t}")
  string(REPLACE "[" "${_qx_open}" _t "${_t}")
  string(REPLACE "]" "${_qx_close}" _t "${_t}")
  # Joined lines: the mark of each joint is moved past the rest of the word
  # it ends in, so a name or a keyword cut by it reads whole.
  if(_t MATCHES "\\\\[ \t]*\n")
    string(REGEX REPLACE "\\\\[ \t]*\n([^ \t\n\\\\]*)" "\\1${_qx_gone}" _t "${_t}")
    while(_t MATCHES "${_qx_gone}[^ \t\n${_qx_gone}]")
      string(REGEX REPLACE "(${_qx_gone}+)([^ \t\n${_qx_gone}]+)" "\\2\\1" _t "${_t}")
    endwhile()
  endif()
  # Comments, found in one pass with the literals so that a "//" in a
  # string is none and a quote in a comment opens nothing: each of them is
  # marked, the literals lose their marks again (a comment is the one that
  # starts with "/"), and a comment becomes a blank followed by the marks of
  # the line ends it held.
  if(_t MATCHES "/[*/]")
    if(_t MATCHES "[0-9]'[0-9A-Za-z_]")
      set(_kept "${_qx_kept_numbers_re}")
    else()
      set(_kept "${_qx_kept_re}")
    endif()
    string(REGEX REPLACE "(${_kept}|${_qx_comment_re})"
           "${_qx_comment_begin}\\1${_qx_comment_end}" _t "${_t}")
    string(REGEX REPLACE "${_qx_comment_begin}([^/${_qx_comment_end}][^${_qx_comment_end}]*)${_qx_comment_end}"
           "\\1" _t "${_t}")
    string(REGEX REPLACE "${_qx_comment_begin}[^${_qx_comment_end}\n${_qx_gone}]*${_qx_comment_end}" " " _t "${_t}")
    if(_t MATCHES "${_qx_comment_begin}")
      string(REGEX MATCHALL "${_qx_comment_begin}[^${_qx_comment_end}]*${_qx_comment_end}" _long "${_t}")
      list(REMOVE_DUPLICATES _long)
      foreach(_c IN LISTS _long)
        string(REGEX REPLACE "[^\n${_qx_gone}]" "" _ends "${_c}")
        string(REPLACE "\n" "${_qx_gone}" _ends "${_ends}")
        string(REPLACE "${_c}" " ${_ends}" _t "${_t}")
      endforeach()
    endif()
  endif()
  set(${out} "\n${_t}\n" PARENT_SCOPE)
endfunction()

# The lines a text read by _qx_read_code holds up to `before`, and so the
# number of the line `before` ends on.
function(_qx_count_lines before out)
  string(REGEX REPLACE "[^\n${_qx_gone}]" "" _ends "${before}")
  string(LENGTH "${_ends}" _n)
  set(${out} ${_n} PARENT_SCOPE)
endfunction()

# A piece of the text as written, for a finding.
function(_qx_as_written text out)
  string(REPLACE "${_qx_gone}" "" _t "${text}")
  string(REPLACE "${_qx_semicolon}" ";" _t "${_t}")
  string(REPLACE "${_qx_open}" "[" _t "${_t}")
  string(REPLACE "${_qx_close}" "]" _t "${_t}")
  set(${out} "${_t}" PARENT_SCOPE)
endfunction()

# What the rules look at: an include (a line whose first word is the
# directive), and a call of the client library (an identifier starting with
# PQ and a capital or small letter, then an opening parenthesis, with blanks,
# comments or line ends between).
set(_blank "[ \t${_qx_gone}]")
set(_include_re "\n${_blank}*(#|%:)${_blank}*include(_next)?[^\n]*")
set(_pqcall_re "[^A-Za-z0-9_]PQ[A-Za-z][A-Za-z0-9_]*[ \t\n${_qx_gone}]*\\(")
set(_client_header_re "(^|/)(libpq[^/]*|pg_config[^/]*|postgres(_ext|_fe)?\\.h|pqexpbuffer\\.h)$|(^|/)(postgresql|pgsql|libpq)/")
# A folder of Qt's include root other than QtCore: another Qt module, or the
# editor control built on the widgets.
set(_qt_folder_re "(^|/)(Qt[A-Za-z0-9]+|Qsci)/")

# Every file the compiler may read: sources, headers and included pieces
# (the build's dependency on them lists the same kinds, in cmake/Qx.cmake).
set(_qx_source_globs *.c *.cc *.cpp *.cxx *.h *.hh *.hpp *.hxx *.inc *.inl *.ipp *.tpp)
set(_globs)
foreach(_g IN LISTS _qx_source_globs)
  list(APPEND _globs "${QX_SRC}/${_g}")
endforeach()

cmake_path(SET _src_prefix NORMALIZE "${QX_SRC}/")
string(LENGTH "${_src_prefix}" _src_prefix_length)
file(GLOB_RECURSE _files RELATIVE "${QX_SRC}" ${_globs})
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
  _qx_read_code("${QX_SRC}/${_rel}" _code)

  string(REGEX MATCHALL "${_include_re}" _includes "${_code}")
  set(_found)   # "<index of the include>|<finding>" of this file
  set(_i -1)
  foreach(_line IN LISTS _includes)
    math(EXPR _i "${_i} + 1")
    if(_line MATCHES "include(_next)?${_blank}*<([^>\n]*)>")
      set(_path "${CMAKE_MATCH_2}")
      set(_quoted FALSE)
    elseif(_line MATCHES "include(_next)?${_blank}*\"([^\"\n]*)\"")
      set(_path "${CMAKE_MATCH_2}")
      set(_quoted TRUE)
    else()
      _qx_as_written("${_line}" _text)
      string(STRIP "${_text}" _text)
      string(REPLACE ";" "," _text "${_text}")
      list(APPEND _found "${_i}|[module map] an include names its file in quotes or angle brackets (${_text})")
      list(APPEND _rules map)
      continue()
    endif()
    if(_path MATCHES "[${_qx_semicolon}${_qx_open}${_qx_close}${_qx_gone}]")
      _qx_as_written("${_path}" _path)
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
    # The line of each include's "#", looked up only for a file with
    # findings: the line ends before it in the text.
    set(_numbers)
    set(_rest "${_code}")
    set(_seen 0)
    foreach(_line IN LISTS _includes)
      string(FIND "${_rest}" "${_line}" _at)
      string(REGEX MATCH "^\n${_blank}*" _lead "${_line}")
      string(LENGTH "${_lead}" _n)
      math(EXPR _at "${_at} + ${_n}")
      string(SUBSTRING "${_rest}" 0 ${_at} _before)
      string(SUBSTRING "${_rest}" ${_at} -1 _rest)
      _qx_count_lines("${_before}" _n)
      math(EXPR _seen "${_seen} + ${_n}")
      list(APPEND _numbers ${_seen})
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

  # Calls of the client library, each with the line its name stands on.
  if(_libpq LESS 0 AND _code MATCHES "PQ[A-Za-z]")
    string(REGEX MATCHALL "${_pqcall_re}" _calls "${_code}")
    set(_rest "${_code}")
    set(_seen 0)
    foreach(_call IN LISTS _calls)
      string(FIND "${_rest}" "${_call}" _at)
      math(EXPR _at "${_at} + 1")
      string(SUBSTRING "${_rest}" 0 ${_at} _before)
      string(SUBSTRING "${_rest}" ${_at} -1 _rest)
      _qx_count_lines("${_before}" _n)
      math(EXPR _seen "${_seen} + ${_n}")
      string(REGEX MATCH "PQ[A-Za-z0-9_]*" _name "${_call}")
      list(APPEND _errors "${_rel}:${_seen}: [libpq] ${_m} calls the client library (${_name}), which only platform/pg may")
      list(APPEND _rules libpq)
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
