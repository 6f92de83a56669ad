# Qt stays inside the toolkit. Run by CTest as "qt_includes_stay_in_ui":
#   cmake -DSOURCE_DIR=<source tree> -P check_qt_includes.cmake
# Fails, naming the file and the include, when
#   - a file of src/ outside src/ui, the program's wiring (src/app) and the web engine plugin with
#     its loader (src/mainwindow/web_tabs/engine) includes a Qt header, unless it includes
#     ui/hosted_widget.h, the one documented way to host a Qt component;
#   - a file outside src/ui includes a toolkit-internal header (ui/..._internal.h);
#   - a public header of src/ui (not ..._internal.h, not hosted_widget.h) includes a Qt header.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(qt_include "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]|q[a-z0-9_]+\\.h>)")
set(internal_include "^[ \t]*#[ \t]*include[ \t]*\"ui/([a-z0-9_/]+_internal\\.h)\"")
set(host_include "^[ \t]*#[ \t]*include[ \t]*\"ui/hosted_widget\\.h\"")

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)

set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  set(in_ui FALSE)
  if(file MATCHES "^src/ui/")
    set(in_ui TRUE)
  endif()
  set(product_code FALSE)
  if(file MATCHES "^src/" AND NOT in_ui AND NOT file MATCHES "^src/app/"
     AND NOT file MATCHES "^src/mainwindow/web_tabs/engine/")
    set(product_code TRUE)
  endif()
  set(public_ui_header FALSE)
  if(in_ui AND file MATCHES "\\.h$" AND NOT file MATCHES "^src/ui/testing/" AND NOT file MATCHES "_internal\\.h$"
     AND NOT file STREQUAL "src/ui/hosted_widget.h")
    set(public_ui_header TRUE)
  endif()

  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  math(EXPR checked "${checked} + 1")
  set(hosts FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "${host_include}")
      set(hosts TRUE)
    endif()
  endforeach()
  foreach(line IN LISTS lines)
    if(line MATCHES "${qt_include}")
      if((product_code AND NOT hosts) OR public_ui_header)
        string(APPEND faults "  ${file}: ${line}\n")
      endif()
    elseif(line MATCHES "${internal_include}" AND NOT in_ui)
      string(APPEND faults "  ${file}: ${line} (a toolkit-internal header)\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "Qt seen outside the toolkit (use the ui:: API, or ui/hosted_widget.h to host a Qt "
                      "component):\n${faults}")
endif()
message(STATUS "${checked} files: Qt stays inside src/ui")
