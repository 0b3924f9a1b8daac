# One autoplay test: runs `ashvale --autoplay ARGS` (a list), expects the exit code EXPECT and, with
# RERUN set, a second run (with the further arguments RERUN_WITH and the further environment
# RERUN_ENV, a list of NAME=VALUE) whose lines equal the first's but for the `time` lines. With
# REQUIRE, the lines must match that expression; with FORBID, the log must not. With COMPARE (a
# regular expression for the start of a line), the two runs compare only the lines that start so.
#   cmake -DASHVALE=<program> -DARGS=<list> -DEXPECT=<code> [-DRERUN=ON [-DRERUN_WITH=<list>]
#         [-DRERUN_ENV=<list>] [-DCOMPARE=<regex>]] [-DREQUIRE=<regex>] [-DFORBID=<regex>]
#         -P AutoplayTest.cmake
function(autoplay_run lines_var)
  execute_process(COMMAND ${launch} ${ASHVALE} --autoplay ${ARGS} ${ARGN}
                  OUTPUT_VARIABLE lines ERROR_VARIABLE log RESULT_VARIABLE code)
  if(NOT "${code}" STREQUAL "${EXPECT}")
    message(FATAL_ERROR "ashvale --autoplay ${ARGS} exited with ${code}, not ${EXPECT}\n${lines}\n${log}")
  endif()
  if(REQUIRE AND NOT lines MATCHES "${REQUIRE}")
    message(FATAL_ERROR "ashvale --autoplay ${ARGS} printed no line matching '${REQUIRE}'\n${lines}")
  endif()
  if(FORBID AND log MATCHES "${FORBID}")
    message(FATAL_ERROR "ashvale --autoplay ${ARGS} logged '${CMAKE_MATCH_0}'\n${log}")
  endif()
  string(REGEX REPLACE "(^|\n)time [^\n]*" "" lines "${lines}")
  if(COMPARE)
    string(REGEX MATCHALL "(^|\n)(${COMPARE})[^\n]*" lines "${lines}")
  endif()
  set(${lines_var} "${lines}" PARENT_SCOPE)
endfunction()

autoplay_run(first)
message("${first}")
if(RERUN)
  if(RERUN_ENV)
    set(launch ${CMAKE_COMMAND} -E env ${RERUN_ENV})
  endif()
  autoplay_run(second ${RERUN_WITH})
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the second run printed other lines:\n${second}")
  endif()
endif()
