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
      set_test_environment(${target})
    endif()
  endforeach()
endfunction()
