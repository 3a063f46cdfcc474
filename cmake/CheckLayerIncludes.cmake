# cmake -DFILES=a;b;... -DSTAMP=path -P CheckLayerIncludes.cmake: fails when a file of a module
# layer includes a header through "..", which would reach past the layer's view of the tree.
# STAMP is written only when every file passes.
set(refused FALSE)
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  foreach(line IN LISTS lines)
    message(SEND_ERROR "${file}: ${line}\n  module headers are included from the tree's root (\"records/...\"), never through \"..\"")
    set(refused TRUE)
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "an include climbs out of its layer")
endif()
file(TOUCH ${STAMP})
