# vdv_platform_library(NAME SOURCES...): a platform stand-in, shared, headers under platform/.
function(vdv_platform_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
endfunction()
