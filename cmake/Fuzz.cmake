# Fuzz targets: every fuzz/<name>.cpp defines LLVMFuzzerTestOneInput.
#
# In the test build each target is linked with the replay driver and registered with ctest, which
# feeds it every file of fuzz/seeds/<name> and fuzz/crashes/<name> under the sanitizers. With
# ASHVALE_FUZZ (clang, used by scripts/fuzz) each target links libFuzzer instead.
function(add_fuzz_targets)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  if(NOT ASHVALE_FUZZ)
    # One replay driver object serves every target.
    add_library(fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay/ReplayMain.cpp)
    target_compile_options(fuzz_replay_main PRIVATE -Wall -Wextra ${ASHVALE_TEST_OPTIMIZE})
  endif()
  foreach(source ${fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    set(target fuzz_${name})
    if(ASHVALE_FUZZ)
      add_executable(${target} ${source})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
      # Replaying seeds in the test tree: the harness is thin, the libraries it calls are optimised.
      add_executable(${target} ${source} $<TARGET_OBJECTS:fuzz_replay_main>)
      target_compile_options(${target} PRIVATE ${ASHVALE_TEST_OPTIMIZE})
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_link_libraries(${target} PRIVATE ${ASHVALE_LAYER_LIBS})
    if(ASHVALE_TESTS)
      add_test(NAME ${target}
               COMMAND ${target} ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name} ${CMAKE_SOURCE_DIR}/fuzz/crashes/${name})
      set_tests_properties(${target} PROPERTIES
          ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;LP_NUM_THREADS=0;ASAN_OPTIONS=${ASHVALE_ASAN_OPTIONS};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1;HOME=${CMAKE_BINARY_DIR}/test-home/${target}/home;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/${target}/data;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/${target}/cache")
    endif()
  endforeach()
endfunction()
