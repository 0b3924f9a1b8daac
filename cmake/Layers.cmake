# add_layer(target folder deps...)
#
# Builds every source below `folder` (tests excluded) into the static library `target`.
# Each subfolder that has a `tests/` folder gets its own test binary, named after the
# folder path ("engine/base" -> "engine_base_tests"); a tests folder with its own main.cpp
# links plain GoogleTest, the others link gtest_main. With ASHVALE_BENCH, each `bench/` folder
# becomes one Google Benchmark binary named the same way ("engine/bench" -> "engine_bench").
function(add_layer target folder)
  set(deps ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|bench)/")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(inner ${ASHVALE_INNER_LAYERS_${target}})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${inner}/")
  endforeach()
  if(NOT sources)
    set(placeholder ${CMAKE_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${placeholder} "// ${folder} has no sources yet.\n")
    set(sources ${placeholder})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  use_library_build_speedups(${target})
  if(folder STREQUAL "engine")
    target_link_libraries(${target} PUBLIC ${ASHVALE_ENGINE_LIBS})
  elseif(folder STREQUAL "framework")
    target_link_libraries(${target} PUBLIC ${ASHVALE_FRAMEWORK_LIBS})
  endif()
  if(deps)
    target_link_libraries(${target} PUBLIC ${deps})
  endif()

  if(ASHVALE_BENCH)
    add_layer_benchmarks(${target} ${folder})
  endif()
  if(NOT ASHVALE_TESTS)
    return()
  endif()
  layer_source_folders(test_dirs ${folder} tests)
  foreach(inner ${ASHVALE_INNER_LAYERS_${target}})
    list(FILTER test_dirs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${inner}/")
  endforeach()
  foreach(dir ${test_dirs})
    file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    get_filename_component(owner ${rel} DIRECTORY)
    string(REPLACE "/" "_" test_name "${owner}_tests")
    add_executable(${test_name} ${test_sources})
    target_compile_options(${test_name} PRIVATE -Wall -Wextra)
    target_compile_definitions(${test_name} PRIVATE
        ASHVALE_TEST_DATA_DIR="${dir}/data" ASHVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # A layer that stands alone (the match model) has tests that link it and nothing else: no
    # window, GL or sound library, and none of the layers' precompiled header.
    if(target IN_LIST ASHVALE_STANDALONE_LAYERS)
      target_compile_options(${test_name} PRIVATE ${ASHVALE_TEST_OPTIMIZE})
      set_target_properties(${test_name} PROPERTIES UNITY_BUILD ${ASHVALE_TEST_UNITY} UNITY_BUILD_BATCH_SIZE 8)
    else()
      use_test_build_speedups(${test_name})
    endif()
    # A layer's tests link the shared library of the layers where the tree has one.
    if(target IN_LIST ASHVALE_STANDALONE_LAYERS)
      target_link_libraries(${test_name} PRIVATE ${target} GTest::gmock)
    elseif(ASHVALE_SHARED_LAYERS AND target IN_LIST ASHVALE_LAYER_TARGETS)
      target_link_libraries(${test_name} PRIVATE ashvale_layers GTest::gmock)
    else()
      target_link_libraries(${test_name} PRIVATE ${target} GTest::gmock)
    endif()
    if(EXISTS ${dir}/main.cpp)
      target_link_libraries(${test_name} PRIVATE GTest::gtest)
    else()
      target_link_libraries(${test_name} PRIVATE GTest::gtest_main)
    endif()
    # A binary with long tests runs as one ctest entry per long test or long suite (started first,
    # so that they overlap the short ones) and one for the rest, which also runs any suite added
    # later. A part is a test ("Suite.Case") or a whole suite ("Suite"). Each entry has a home of
    # its own (set_test_environment), so entries running side by side write to different folders.
    set(parts ${ASHVALE_TEST_PARTS_${test_name}})
    if(parts)
      set(rest "-")
      foreach(part ${parts})
        if(part MATCHES "\\.")
          set(filter ${part})
        else()
          set(filter "${part}.*")
        endif()
        add_test(NAME ${test_name}.${part} COMMAND ${test_name} --gtest_filter=${filter} --gtest_color=no)
        set_tests_properties(${test_name}.${part} PROPERTIES COST 1000)
        set_test_environment(${test_name}.${part})
        string(APPEND rest "${filter}:")
      endforeach()
      add_test(NAME ${test_name} COMMAND ${test_name} --gtest_filter=${rest} --gtest_color=no)
    else()
      add_test(NAME ${test_name} COMMAND ${test_name} --gtest_color=no)
    endif()
    set_test_environment(${test_name})
  endforeach()
endfunction()

# A test never writes to the user's home: each test binary has a home of its own, also for the tests
# that set their data folder aside and fall back on the home. The software renderer draws on the test's
# own thread: a thread per core for each of many binaries at once only crowds the machine, and the leak
# check at exit, which stops every thread, has been seen to crash among them. It also crashed reading a
# thread's dynamic TLS after a run that compiled the renderer's shaders afresh (a cold shader cache, as
# on a clean build), so the address checker leaves __tls_get_addr alone. Every test run takes
# the address checker's options from ASHVALE_ASAN_OPTIONS.
# The renderer finds its shader cache once, under the caches folder of the moment, and writes to it
# from a thread of its own. Tests that give each case its own caches folder and delete it afterwards
# deleted the folder under those writes, and the teardown failed; so the cache stays in the build
# tree, shared by the test binaries as the renderer allows.
# Every test of the tree, the test binaries' and the autoplay, fuzz and fairness runs alike, gets its
# environment here; further NAME=VALUE entries after the test's name are added to it.
set(ASHVALE_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0")
function(set_test_environment name)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set(environment SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=0
      MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/gl-cache ASAN_OPTIONS=${ASHVALE_ASAN_OPTIONS}
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp UBSAN_OPTIONS=print_stacktrace=1
      HOME=${home}/home XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache ${ARGN})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# Test sources compile in batches (one compiler run parses gtest and the engine headers for several
# files) on top of one precompiled gtest and standard library shared by every test binary: the
# sanitized test objects are most of a clean build.
option(ASHVALE_TEST_UNITY "Compile each test binary's sources in batches" ON)
# In the sanitized tree the libraries are optimised a little (they run every test's work) and the
# test sources not at all: the optimiser's time on large batches of test cases was a third of a
# clean build and bought nothing at run time, the tests' own code being thin calls into the libraries.
if(ASHVALE_SANITIZE)
  set(ASHVALE_TEST_OPTIMIZE -O0)
else()
  set(ASHVALE_TEST_OPTIMIZE "")
endif()
function(use_test_build_speedups target)
  if(NOT TARGET ashvale_test_pch)
    set(source ${CMAKE_BINARY_DIR}/ashvale_test_pch.cpp)
    file(WRITE ${source} "// Owns the test binaries' precompiled header.\n")
    add_library(ashvale_test_pch OBJECT ${source})
    # The same flags and definitions as the test binaries, or the compiler refuses the header.
    target_link_libraries(ashvale_test_pch PRIVATE ${ASHVALE_LAYER_LIBS} GTest::gmock)
    target_compile_options(ashvale_test_pch PRIVATE -Wall -Wextra ${ASHVALE_TEST_OPTIMIZE})
    target_precompile_headers(ashvale_test_pch PRIVATE
        <gtest/gtest.h> <algorithm> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional>
        <map> <memory> <sstream> <string> <utility> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ashvale_test_pch)
  target_compile_options(${target} PRIVATE ${ASHVALE_TEST_OPTIMIZE})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ASHVALE_TEST_UNITY} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Library sources compile in batches too, each library over a precompiled standard library: a clean
# build is otherwise mostly compiler start-ups parsing the same headers. Our own headers stay out of
# it, so their warnings still show and a missing include still fails.
option(ASHVALE_UNITY "Compile each library's sources in batches" ON)
# Sources whose file-local helpers share a name with another source's compile on their own.
set(ASHVALE_UNITY_ALONE
    engine/platform/KTSurfaceSize.cpp
    engine/platform/KTWindowCopy.cpp
    engine/actions/KTActionEase.cpp
    engine/actions/KTActionGrid3D.cpp
    engine/actions/KTActionTiledGrid.cpp
    engine/actions/KTAnimationCache.cpp
    engine/scene/KTDirector.cpp
    engine/scene/KTLayer.cpp
    engine/base/KTNode.cpp
    engine/base/KTProfiling.cpp
    engine/base/KTScriptSupport.cpp
    engine/base/kmGLMatrixStack.cpp
    engine/base/kmMat4.cpp
    engine/render/KTDrawingPrimitives.cpp
    engine/render/KTGLProgram.cpp
    engine/render/KTParticleSystem.cpp
    engine/render/KTSpriteFrameCache.cpp
    engine/render/KTTMXXMLParser.cpp
    engine/render/KTTexture2D.cpp
    engine/render/KTTextureCache.cpp
    engine/render/KTTexturePVR.cpp
    engine/render/ZipUtils.cpp
    engine/render/ktImageTGA.cpp
    engine/render/ktShaders.cpp
    engine/render/ktVertex.cpp
    engine/script/KTLuaObjcBridge.cpp
    framework/audio/SoundResourceAVAudioPlayer_Buffer.cpp
    framework/platform/ServiceOverlay.cpp
    framework/services/cloudstorage/CloudStorageManager.cpp
    framework/services/expansion/platform/ExpansionFileManager.cpp
    framework/services/interstitial/InterstitialManager.cpp
    framework/services/interstitial/platform/InterstitialBackendUnityAds.cpp
    framework/services/moregames/platform/MoreGamesManager.cpp
    framework/services/multiplayer/MultiplayerManager.cpp
    framework/services/multiplayer/platform/LocalMatchFile.cpp
    framework/services/multiplayer/platform/MultiplayerManager.cpp
    framework/services/socialgaming/SocialGamingManager.cpp
    framework/services/socialgaming/platform/LocalGameService.cpp
    framework/services/socialgaming/platform/ScoreHelper.cpp
    framework/services/socialgaming/platform/SocialGamingManager.cpp
    game/hud/HUDComponent.cpp
    game/map/InteractionRange.cpp
    game/model/PlanningCosts.cpp
    game/match/AutoplayLevel.cpp
    game/match/GameScene.cpp
    game/match/MissionPlayer.cpp
    game/profile/QuestHandler.cpp
    game/profile/Quests.cpp
    game/scenes/EndScene.cpp
    game/scenes/EndSceneBackgroundLayer.cpp
    game/scenes/FactionSelector.cpp
    game/scenes/ImagesLoader.cpp
    game/scenes/LevelButton.cpp
    game/scenes/MultiplayerEndScene.cpp
    game/script/MissionLog.cpp
    game/script/MissionManager.cpp
    game/script/ScriptManager.cpp
    game/script/TutorialController.cpp
    game/shop/ShopItem.cpp
    game/shop/ShopScene.cpp
    game/sound/SoundSystem.cpp
    game/ui/DailyRewardNode.cpp
    game/ui/MenuStatusBar.cpp
    game/ui/PanelLayout.cpp
    game/ui/QuestPopup.cpp
    game/units/AbstractAttack.cpp
    game/units/AirplaneComponent.cpp
    game/units/BomberAttack.cpp
    game/units/BuyComponent.cpp
    game/units/Player.cpp
    game/units/Unit.cpp
    game/units/UnitCaptor.cpp
    game/units/UnitMovement.cpp
    game/units/UnitSupplier.cpp
    game/units/UnitSupplyable.cpp
    game/units/UnitTransporter.cpp)
function(use_library_build_speedups target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ASHVALE_UNITY} UNITY_BUILD_BATCH_SIZE 16)
  foreach(file ${ASHVALE_UNITY_ALONE})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set(headers <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory> <set>
      <sstream> <string> <unordered_map> <utility> <vector>)
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The folders called `name` below `folder` that hold C++ sources, into `out`.
function(layer_source_folders out folder name)
  file(GLOB_RECURSE dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*)
  list(FILTER dirs INCLUDE REGEX "/${name}$")
  set(found)
  foreach(dir ${dirs})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(IS_DIRECTORY ${dir} AND sources)
      list(APPEND found ${dir})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Timings only mean something optimised, so benchmarks refuse other build types.
function(add_layer_benchmarks target folder)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    message(FATAL_ERROR "ASHVALE_BENCH needs CMAKE_BUILD_TYPE=Release")
  endif()
  layer_source_folders(bench_dirs ${folder} bench)
  foreach(dir ${bench_dirs})
    file(GLOB bench_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    string(REPLACE "/" "_" bench_name "${rel}")
    add_executable(${bench_name} ${bench_sources})
    target_compile_options(${bench_name} PRIVATE -Wall -Wextra)
    target_compile_definitions(${bench_name} PRIVATE ASHVALE_BENCH_DATA_DIR="${dir}/data"
                                                 ASHVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${bench_name} PRIVATE ${target} benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY ASHVALE_BENCH_TARGETS ${bench_name})
  endforeach()
endfunction()
