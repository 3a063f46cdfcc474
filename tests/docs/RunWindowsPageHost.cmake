# cmake -DWINE_RUN=scripts/wine-run -DCOMMAND=vodiduvor.exe -DHOST=pick.exe -DSTATIONS=… -DSCRIPT=…
#       -DWORK=FOLDER -P RunWindowsPageHost.cmake
# Makes a catalogue of the national stations with the command in a folder with Chinese characters
# and a blank, then runs the C host of docs/windows.md on it under Wine: it must print Harbin's
# heating temperature (-24.2 °C) and the city the scenario script confirms in the manager.
file(REMOVE_RECURSE "${WORK}")
set(folder "${WORK}/负荷 计算")
file(MAKE_DIRECTORY "${folder}")
set(uri "sqlite:Z:${folder}/weather.db")
# Arguments reach the Windows programs as UTF-8 whatever the caller's locale.
unset(ENV{LC_ALL})
set(ENV{LC_CTYPE} C.UTF-8)

# Output into files, not pipes: a Wine server that the program starts keeps its output open for a
# while after the program ends, and a pipe would be read until then.
function(run name)
  execute_process(COMMAND ${WINE_RUN} ${ARGN} RESULT_VARIABLE code
    OUTPUT_FILE "${WORK}/${name}.out" ERROR_FILE "${WORK}/${name}.err")
  file(READ "${WORK}/${name}.out" stdout)
  file(READ "${WORK}/${name}.err" stderr)
  set(status ${code} PARENT_SCOPE)
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
endfunction()

run(init ${COMMAND} --db ${uri} init --catalogue Z:${STATIONS})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "init --catalogue failed (${status}):\n${out}${err}")
endif()

set(ENV{VODIDUVOR_UI} headless)
set(ENV{VODIDUVOR_UI_SCRIPT} "Z:${SCRIPT}")
run(host ${HOST} ${uri})
message(STATUS "the page's host printed:\n${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the page's host ended with status ${status}")
endif()
foreach(line "哈尔滨 -24.2 °C" "chosen: 中国/黑龙江/哈尔滨")
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page's host did not print \"${line}\"")
  endif()
endforeach()
