# Compiles reader.cpp once per way of reading a name box, with the very
# command line the build compiles the name box's own unit with (its
# compiler, definitions, include folders, options and precompiled header,
# read from the build's compile_commands.json): the box's own reading must
# compile (so the command line is sound), and every reading of the box's
# shown text must be refused by the compiler as a use of the box's deleted
# reader, in GCC's words or in Clang's.
# In: QX_COMMANDS (compile_commands.json), QX_UNIT (the source file whose
# command line is taken), QX_SOURCE (reader.cpp).
set(_readers "" currentText itemText lineEdit findText currentData itemData Text)

file(READ "${QX_COMMANDS}" _json)
file(REAL_PATH "${QX_UNIT}" _unit)
# The unit's entry: the object around the first mention of the file's name
# (parsing each entry of the whole list in turn takes minutes).
get_filename_component(_name "${QX_UNIT}" NAME)
string(FIND "${_json}" "${_name}\"" _at)
set(_command "")
if(_at GREATER -1)
  string(SUBSTRING "${_json}" 0 ${_at} _before)
  string(FIND "${_before}" "{" _from REVERSE)
  string(SUBSTRING "${_json}" ${_at} -1 _after)
  string(FIND "${_after}" "}" _to)
  math(EXPR _length "${_at} - ${_from} + ${_to} + 1")
  string(SUBSTRING "${_json}" ${_from} ${_length} _entry)
  string(JSON _file GET "${_entry}" file)
  string(JSON _dir GET "${_entry}" directory)
  if(NOT IS_ABSOLUTE "${_file}")
    set(_file "${_dir}/${_file}")
  endif()
  file(REAL_PATH "${_file}" _file)
  if(_file STREQUAL _unit)
    string(JSON _type ERROR_VARIABLE _noArguments TYPE "${_entry}" arguments)
    if(_type STREQUAL "ARRAY")
      string(JSON _n LENGTH "${_entry}" arguments)
      math(EXPR _n "${_n} - 1")
      foreach(_a RANGE ${_n})
        string(JSON _arg GET "${_entry}" arguments ${_a})
        list(APPEND _command "${_arg}")
      endforeach()
    else()
      string(JSON _line GET "${_entry}" command)
      separate_arguments(_command UNIX_COMMAND "${_line}")
    endif()
  endif()
endif()
if(NOT _command)
  message(FATAL_ERROR "${QX_COMMANDS} holds no command line for ${QX_UNIT}")
endif()

# The unit's command without its output and its input: `-o <file>`,
# `-c` and the source file itself.
set(_args)
set(_skip FALSE)
foreach(_arg IN LISTS _command)
  if(_skip)
    set(_skip FALSE)
  elseif(_arg STREQUAL "-o")
    set(_skip TRUE)
  elseif(_arg STREQUAL "-c" OR _arg MATCHES "^-o.")
  else()
    if(NOT IS_ABSOLUTE "${_arg}" AND NOT _arg MATCHES "^-")
      get_filename_component(_abs "${_arg}" ABSOLUTE BASE_DIR "${_dir}")
    else()
      set(_abs "${_arg}")
    endif()
    if(EXISTS "${_abs}" AND NOT IS_DIRECTORY "${_abs}")
      file(REAL_PATH "${_abs}" _abs)
    endif()
    if(NOT _abs STREQUAL _unit)
      list(APPEND _args "${_arg}")
    endif()
  endif()
endforeach()

set(_n 0)
foreach(_reader IN LISTS _readers)
  execute_process(
    COMMAND ${_args} -DREADER=${_n} -fsyntax-only ${QX_SOURCE}
    WORKING_DIRECTORY "${_dir}"
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_n EQUAL 0)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "PickedName on a name box does not compile:\n${_args}\n${_out}")
    endif()
  else()
    if(_rc EQUAL 0)
      message(FATAL_ERROR "reading a name box's shown text with ${_reader} compiles")
    endif()
    # GCC: use of deleted function 'QString TNameBox::currentText() const'
    # Clang: attempt to use a deleted function (or: call to deleted member
    # function 'currentText'), with a note at the box's declaration:
    # 'currentText' has been explicitly marked deleted here
    set(_gcc "deleted function[^\n]*TNameBox::${_reader}\\(")
    set(_clang "(attempt to use a deleted function|call to deleted member function '${_reader}').*"
               "qxnamebox\\.h:[0-9]+:[0-9]+: note: '${_reader}' has been explicitly marked deleted here")
    string(CONCAT _clang ${_clang})
    if(NOT _out MATCHES "${_gcc}" AND NOT _out MATCHES "${_clang}")
      message(FATAL_ERROR "reading with ${_reader} fails for another reason:\n${_out}")
    endif()
    message(STATUS "${_reader}: refused")
  endif()
  math(EXPR _n "${_n} + 1")
endforeach()
