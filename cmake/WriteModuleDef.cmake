# cmake -DHEADER=entry/vodiduvor.h -DOUTPUT=VODiduvor.def -P WriteModuleDef.cmake: writes the
# module-definition file of VODiduvor.dll, the names a Windows host links by: every function the C
# interface declares (VDV_API ... VDV_CALL vdv_name(), in the header's order) and the two
# undecorated entry points of old hosts. An MSVC host makes its import library from it
# (lib /def:VODiduvor.def /machine:x64); MinGW's comes with the build. Written only when it changes.
file(STRINGS ${HEADER} lines REGEX "VDV_API.*VDV_CALL[ \t]+vdv_[a-z0-9_]+[ \t]*\\(")
set(text "; Written by the build from entry/vodiduvor.h (cmake/WriteModuleDef.cmake).\nLIBRARY VODiduvor.dll\nEXPORTS\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*VDV_CALL[ \t]+(vdv_[a-z0-9_]+)[ \t]*\\(.*" "\\1" name "${line}")
  string(APPEND text "  ${name}\n")
endforeach()
string(APPEND text "  ShowWeatherDlg\n  VODiduvorVersion\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} before)
  if(before STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
