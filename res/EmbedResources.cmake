# Writes a C++ source that holds files as byte arrays. Run as
#   cmake -DOUTPUT=out.cpp -DSOURCE_DIR=dir -DFILES="a;b" -P EmbedResources.cmake
# Each file is named in the table by its path relative to SOURCE_DIR.
set(body "")
set(table "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${SOURCE_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    message(FATAL_ERROR "resource file ${name} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kFile${index}[] = {\n    ${bytes}\n};\n")
  string(APPEND table "      {\"${name}\", kFile${index}, sizeof kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from res/ at build time; do not edit.\n"
"#include \"res/ModuleResources.h\"\n\n"
"namespace {\n${body}}  // namespace\n\n"
"std::span<const AfxResourceFile> VODiduvorResourceFiles() {\n"
"  static const AfxResourceFile files[] = {\n${table}  };\n"
"  return files;\n"
"}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
