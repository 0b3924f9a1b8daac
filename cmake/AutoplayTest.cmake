# One autoplay test: runs `ashvale --autoplay ARGS` (a list), expects the exit code EXPECT and, with
# RERUN set, a second run (with the further arguments RERUN_WITH) whose lines equal the first's but
# for the `time` lines.
#   cmake -DASHVALE=<program> -DARGS=<list> -DEXPECT=<code> [-DRERUN=ON [-DRERUN_WITH=<list>]] -P AutoplayTest.cmake
function(autoplay_run lines_var)
  execute_process(COMMAND ${ASHVALE} --autoplay ${ARGS} ${ARGN}
                  OUTPUT_VARIABLE lines ERROR_VARIABLE log RESULT_VARIABLE code)
  if(NOT "${code}" STREQUAL "${EXPECT}")
    message(FATAL_ERROR "ashvale --autoplay ${ARGS} exited with ${code}, not ${EXPECT}\n${lines}\n${log}")
  endif()
  string(REGEX REPLACE "(^|\n)time [^\n]*" "" lines "${lines}")
  set(${lines_var} "${lines}" PARENT_SCOPE)
endfunction()

autoplay_run(first)
message("${first}")
if(RERUN)
  autoplay_run(second ${RERUN_WITH})
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the second run printed other lines:\n${second}")
  endif()
endif()
