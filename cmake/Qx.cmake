# Shared build helpers.
#
# Every target links qx_qt, so all of them are compiled with the same Qt
# modules and defines; that lets every target reuse one precompiled header.

add_library(qx_qt INTERFACE)
target_link_libraries(qx_qt INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Xml Qt6::PrintSupport)

# The precompiled Qt headers, built once and reused by every target.
add_library(qx_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(qx_pch PUBLIC qx_qt)
target_precompile_headers(qx_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qx_pch.h)

function(qx_use_pch target)
  target_precompile_headers(${target} REUSE_FROM qx_pch)
endfunction()

# The libraries below the user interface (the SQL text, data access and DDL
# libraries) see QtCore only: they are built without the widget precompiled
# header and link no Widgets, so a widget include there fails the build.
add_library(qx_qtcore INTERFACE)
target_link_libraries(qx_qtcore INTERFACE Qt6::Core)
add_library(qx_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(qx_pch_core PUBLIC qx_qtcore)
target_precompile_headers(qx_pch_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qx_pch_core.h)
# The module check goes first: a finding stops the build before the long
# compile of the precompiled headers starts.
add_dependencies(qx_pch qx_modulecheck)
add_dependencies(qx_pch_core qx_modulecheck)

# qx_add_library(<name> <folder> [CORE] [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Collects the folder's .cpp/.h files, sub-folders included (a subsystem keeps
# each feature in a sub-folder of its own, still one library). CORE: the
# library sees QtCore only (see qx_qtcore above). PRIVATE_DEPS are linked but
# their include folders stay with this library (the client library's header
# is seen by the data access layer alone).
function(qx_add_library name folder)
  cmake_parse_arguments(ARG "CORE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(_qt qx_qt)
  set(_pch qx_pch)
  if(ARG_CORE)
    set(_qt qx_qtcore)
    set(_pch qx_pch_core)
    # The module check refuses any other Qt module's include here, however
    # spelt: Qt's include root is on every target's path.
    set_property(GLOBAL APPEND PROPERTY QX_QTCORE_FOLDERS ${folder})
  endif()
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
    ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS
      ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
    add_library(${name} STATIC ${_all})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${_qt} ${ARG_DEPS})
    if(ARG_PRIVATE_DEPS)
      target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
    target_precompile_headers(${name} REUSE_FROM ${_pch})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${_qt} ${ARG_DEPS})
  endif()
  # Every library waits for the module check, so whatever target is built
  # (the program, one test) the check runs first and a finding stops it.
  add_dependencies(${name} qx_modulecheck)
endfunction()

# qx_add_test(<name> LABEL unit|db|gui... SOURCES <files>... [LIBS <targets>...])
# One QtTest executable, registered with ctest under the given labels (a test
# on the server that drives windows with the mouse and keys is "db gui": it
# runs again with the window tests at the second font size). Called
# from tests/<area>/tests.cmake, which tests/CMakeLists.txt includes, so every
# test shares one folder scope and one precompiled header; relative source
# names are taken from the calling file's folder.
function(qx_add_test name)
  cmake_parse_arguments(ARG "" "" "LABEL;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  set(_src)
  foreach(_f IN LISTS ARG_SOURCES)
    if(IS_ABSOLUTE ${_f})
      list(APPEND _src ${_f})
    else()
      list(APPEND _src ${CMAKE_CURRENT_LIST_DIR}/${_f})
    endif()
  endforeach()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE qx_testsupport ${ARG_LIBS} Qt6::Test)
  target_precompile_headers(${name} REUSE_FROM qx_pch_test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Every header compiles on its own: qx_headercheck (not part of the default
# build; scripts/test.sh builds it) compiles one file per header that includes
# only that header, with the include paths and Qt modules of its library and
# without the precompiled header.
add_custom_target(qx_headercheck)

# qx_header_check(<library> <folder>)
function(qx_header_check lib folder)
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${folder}/*.h)
  set(_src)
  foreach(_h IN LISTS _headers)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${_h})
    string(MAKE_C_IDENTIFIER ${_rel} _id)
    set(_out ${CMAKE_BINARY_DIR}/headercheck/${_id}.cpp)
    file(CONFIGURE OUTPUT ${_out} CONTENT "#include \"${_h}\"\n")
    list(APPEND _src ${_out})
  endforeach()
  if(NOT _src)
    return()
  endif()
  add_library(qx_hc_${lib} OBJECT EXCLUDE_FROM_ALL ${_src})
  # The library's private dependencies too: its own headers may include them
  # (the data access layer's header over the client library).
  get_target_property(_deps ${lib} LINK_LIBRARIES)
  if(NOT _deps)
    set(_deps)
  endif()
  target_link_libraries(qx_hc_${lib} PRIVATE ${lib} ${_deps})
  set_target_properties(qx_hc_${lib} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  add_dependencies(qx_headercheck qx_hc_${lib})
endfunction()

# qx_add_core_test(<name> SOURCES <files>... [LIBS <targets>...])
# A unit test over the libraries below the user interface: QtCore and QtTest
# only, no test support library and no widget precompiled header, so the
# test links no Widgets and a widget include reached from it fails.
function(qx_add_core_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(_src)
  foreach(_f IN LISTS ARG_SOURCES)
    list(APPEND _src ${CMAKE_CURRENT_LIST_DIR}/${_f})
  endforeach()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE qx_qtcore ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300)
endfunction()

# qx_lazy_library(<name> LIBRARY <file> INCLUDES <dirs>... SOURCE <file>)
# Stands for a shared library the program opens on first use
# (src/platform/lazy/lazylib.h) instead of naming it at link time: SOURCE
# defines the library's functions the program calls and opens the library
# by its run-time name (QX_LAZY_SONAME) on the first call. Targets link
# <name> as they would the library. Where there is no such loader the
# library is linked as usual.
function(qx_lazy_library name)
  cmake_parse_arguments(ARG "" "LIBRARY;SOURCE" "INCLUDES" ${ARGN})
  if(NOT UNIX OR APPLE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_LIBRARY})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${ARG_LIBRARY} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "no run-time name found in ${ARG_LIBRARY}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCE})
  target_include_directories(${name} SYSTEM PUBLIC ${ARG_INCLUDES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE QX_LAZY_SONAME="${CMAKE_MATCH_1}")
  target_link_libraries(${name} PUBLIC ${CMAKE_DL_LIBS})
  add_dependencies(${name} qx_modulecheck)
endfunction()

# The module map. Each group's modules.cmake declares, one line per feature
# folder, what that feature may include: other modules (sqltools/common) or
# whole groups of the floors below (platform, core). qx_module_check() writes
# the map, with the folders of the QtCore-only libraries, and adds the check
# (cmake/modulecheck.cmake) that every library depends on, so an include the
# map does not allow, another Qt module's include in a QtCore-only library
# or the client library outside the data access layer fails any build.
function(qx_module module)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  string(JOIN " " _uses ${ARG_USES})
  set_property(GLOBAL APPEND PROPERTY QX_MODULE_MAP "${module}=${_uses}")
endfunction()

# Qt's include root: the one of Qt6::Core's include folders that holds
# QtCore (the check looks a bare <QMessageBox> up there).
function(qx_qt_include_root out)
  get_target_property(_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(_d IN LISTS _dirs)
    if(IS_DIRECTORY ${_d}/QtCore)
      set(${out} ${_d} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "Qt's include root (the folder that holds QtCore) not found in ${_dirs}")
endfunction()

function(qx_module_check src)
  get_property(_map GLOBAL PROPERTY QX_MODULE_MAP)
  get_property(_core_folders GLOBAL PROPERTY QX_QTCORE_FOLDERS)
  set(_core)
  foreach(_f IN LISTS _core_folders)
    file(RELATIVE_PATH _rel ${src} ${_f})
    list(APPEND _core ${_rel})
  endforeach()
  string(JOIN " " _core ${_core})
  string(REPLACE ";" "\n" _text "${_map}")
  set(_file ${CMAKE_BINARY_DIR}/modulemap.txt)
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}\n@qtcore=${_core}\n")
  qx_qt_include_root(_qt_root)
  # (every kind of file the check reads: cmake/modulecheck.cmake)
  set(_globs)
  foreach(_ext c cc cpp cxx h hh hpp hxx inc inl ipp tpp)
    list(APPEND _globs ${src}/*.${_ext})
  endforeach()
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${_globs})
  set(_stamp ${CMAKE_BINARY_DIR}/modulecheck.stamp)
  set(_script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/modulecheck.cmake)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DQX_SRC=${src} -DQX_MAP=${_file} -DQX_QT_INCLUDE=${_qt_root}
            -DQX_STAMP=${_stamp} -P ${_script}
    DEPENDS ${_sources} ${_file} ${_script}
    COMMENT "Checking includes against the module map and the layer fences"
    VERBATIM)
  add_custom_target(qx_modulecheck ALL DEPENDS ${_stamp})
endfunction()
