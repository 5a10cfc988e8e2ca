# Compiles reader.cpp once per way of reading a name box: the box's own
# reading must compile (so the command line is sound), and every reading of
# the box's shown text must be refused by the compiler as a use of the
# box's deleted reader.
# In: QX_CXX, QX_FLAGS (list), QX_INCLUDES (list), QX_SOURCE.
set(_readers "" currentText itemText lineEdit findText currentData itemData Text)
# The compiler's own folder stays out of the list: given again as a system
# folder it breaks the order of the standard headers.
list(REMOVE_DUPLICATES QX_INCLUDES)
list(REMOVE_ITEM QX_INCLUDES /usr/include /usr/local/include)
set(_args)
foreach(_i IN LISTS QX_INCLUDES)
  list(APPEND _args -isystem ${_i})
endforeach()
set(_n 0)
foreach(_reader IN LISTS _readers)
  execute_process(
    COMMAND ${QX_CXX} ${QX_FLAGS} ${_args} -DREADER=${_n} -fsyntax-only ${QX_SOURCE}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_n EQUAL 0)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "PickedName on a name box does not compile:\n${_out}")
    endif()
  else()
    if(_rc EQUAL 0)
      message(FATAL_ERROR "reading a name box's shown text with ${_reader} compiles")
    endif()
    if(NOT _out MATCHES "deleted function[^\n]*TNameBox::${_reader}\\(")
      message(FATAL_ERROR "reading with ${_reader} fails for another reason:\n${_out}")
    endif()
    message(STATUS "${_reader}: refused")
  endif()
  math(EXPR _n "${_n} + 1")
endforeach()
