# Copies the local configuration that the splash reads from content/config into the bundle.
set(ASHVALE_GAME_CONFIG ${CMAKE_BINARY_DIR}/resources/config.plist)
add_custom_command(OUTPUT ${ASHVALE_GAME_CONFIG}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/content/config/config.plist
                           ${ASHVALE_GAME_CONFIG}
                   DEPENDS ${CMAKE_SOURCE_DIR}/content/config/config.plist
                   COMMENT "Game configuration")
add_custom_target(game_config ALL DEPENDS ${ASHVALE_GAME_CONFIG})
add_dependencies(ashvale game_config)
# The start-up tests read the bundle's configuration, logo and sheets.
if(TARGET game_scenes_tests)
  add_dependencies(game_scenes_tests game_config sprite_sheets)
endif()
# The sheet-loading benchmark reads the bundle's sheets.
if(TARGET game_bench)
  add_dependencies(game_bench sprite_sheets)
endif()
