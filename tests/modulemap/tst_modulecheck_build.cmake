# A project of one QtCore-only library and a program on it, on the build
# helpers of cmake/Qx.cmake. The library includes a widget header the way the
# compiler finds it anyway (Qt's include root is on every target's path), and
# only the program target is built: the build must stop at the module check,
# naming the rule and the line.
cmake_minimum_required(VERSION 3.22)

set(_root ${QX_WORK})
file(REMOVE_RECURSE ${_root})
file(WRITE ${_root}/CMakeLists.txt "cmake_minimum_required(VERSION 3.22)
project(QxFence LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Xml PrintSupport)
include(${QX_CMAKE}/Qx.cmake)
qx_add_library(qx_ddl \${CMAKE_CURRENT_SOURCE_DIR}/src/ddl CORE)
add_executable(prog src/app/main.cpp)
target_link_libraries(prog PRIVATE qx_ddl)
qx_module(ddl USES)
qx_module(app USES ddl)
qx_module_check(\${CMAKE_CURRENT_SOURCE_DIR}/src)
")
file(WRITE ${_root}/src/ddl/ddl.h "#pragma once\nint answer();\n")
file(WRITE ${_root}/src/ddl/ddl.cpp
  "#include \"ddl/ddl.h\"\n#include <QtWidgets/QMessageBox>\nint answer() { return 42; }\n")
file(WRITE ${_root}/src/app/main.cpp "#include \"ddl/ddl.h\"\nint main() { return answer() == 42 ? 0 : 1; }\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${_root} -B ${_root}/build -G "${QX_GENERATOR}"
                        -DCMAKE_CXX_COMPILER=${QX_CXX} "-DCMAKE_PREFIX_PATH=${QX_PREFIX_PATH}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the small project does not configure:\n${_out}\n${_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${_root}/build --target prog
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_expected "ddl/ddl.cpp:2: [QtCore only] ddl is built on QtCore alone and includes QtWidgets (QtWidgets/QMessageBox)")
string(REGEX REPLACE "[ \n]+" " " _flat "${_out}${_err}")
string(FIND "${_flat}" "${_expected}" _at)
if(_rc EQUAL 0 OR _at LESS 0)
  message(FATAL_ERROR "building the program (exit ${_rc}) did not stop on '${_expected}':\n${_out}\n${_err}")
endif()
message(STATUS "the program's build stops at the check: ok")
