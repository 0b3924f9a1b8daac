# The local game service's quest table, generated from content/gameservice into the bundle.
set(ASHVALE_QUEST_TABLE ${CMAKE_BINARY_DIR}/resources/GameServiceQuests.plist)
add_custom_command(OUTPUT ${ASHVALE_QUEST_TABLE}
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/content/gameservice/quests.tsv
                           -DOUTPUT=${ASHVALE_QUEST_TABLE} -P ${CMAKE_SOURCE_DIR}/tools/questgen/questgen.cmake
                   DEPENDS ${CMAKE_SOURCE_DIR}/content/gameservice/quests.tsv
                           ${CMAKE_SOURCE_DIR}/tools/questgen/questgen.cmake
                   COMMENT "Quest table")
# Titles and descriptions of every achievement and leaderboard the game reports, for the service's
# own screens.
set(ASHVALE_GAME_SERVICE_TITLES ${CMAKE_BINARY_DIR}/resources/GameServiceTitles.plist)
add_custom_command(OUTPUT ${ASHVALE_GAME_SERVICE_TITLES}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different
                           ${CMAKE_SOURCE_DIR}/content/gameservice/GameServiceTitles.plist ${ASHVALE_GAME_SERVICE_TITLES}
                   DEPENDS ${CMAKE_SOURCE_DIR}/content/gameservice/GameServiceTitles.plist
                   COMMENT "Game service titles")
add_custom_target(quest_table ALL DEPENDS ${ASHVALE_QUEST_TABLE} ${ASHVALE_GAME_SERVICE_TITLES})
add_dependencies(ashvale quest_table)
foreach(quest_tests framework_services_socialgaming_tests game_profile_tests)
  if(TARGET ${quest_tests})
    add_dependencies(${quest_tests} quest_table)
  endif()
endforeach()
