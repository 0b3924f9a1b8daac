# Copies content into the bundle: the "resources" folder beside the executable that the game and
# the tests read.
#   bundle_copy(TARGET name [FOLDER sub] COMMENT label FILES source[|bundle name]... [USERS target...])
# makes the target `name` (built with everything, a dependency of the game and of each existing
# user target) that keeps every file's copy in resources/sub up to date.
function(bundle_copy)
  cmake_parse_arguments(COPY "" "TARGET;FOLDER;COMMENT" "FILES;USERS" ${ARGN})
  set(folder ${CMAKE_BINARY_DIR}/resources)
  if(COPY_FOLDER)
    set(folder ${folder}/${COPY_FOLDER})
  endif()
  set(outputs)
  foreach(entry ${COPY_FILES})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(LENGTH parts count)
    if(count GREATER 1)
      list(GET parts 1 name)
    else()
      get_filename_component(name ${source} NAME)
    endif()
    add_custom_command(OUTPUT ${folder}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${folder}/${name}
                       DEPENDS ${source}
                       COMMENT "${COPY_COMMENT} ${name}")
    list(APPEND outputs ${folder}/${name})
  endforeach()
  add_custom_target(${COPY_TARGET} ALL DEPENDS ${outputs})
  add_dependencies(ashvale ${COPY_TARGET})
  foreach(user ${COPY_USERS})
    if(TARGET ${user})
      add_dependencies(${user} ${COPY_TARGET})
    endif()
  endforeach()
endfunction()

set(content ${CMAKE_SOURCE_DIR}/content)
file(GLOB string_tables CONFIGURE_DEPENDS ${content}/l10n/*.strings)
bundle_copy(TARGET string_tables FOLDER l10n COMMENT "String table" FILES ${string_tables}
            USERS game_scenes_tests game_cloud_tests)
# The game's own web pages (privacy policy, about page), opened as local files.
file(GLOB pages CONFIGURE_DEPENDS ${content}/pages/*.html)
bundle_copy(TARGET bundle_pages FOLDER pages COMMENT "Page" FILES ${pages} USERS framework_platform_tests)
file(GLOB mission_scripts CONFIGURE_DEPENDS ${content}/lua/*.lua)
bundle_copy(TARGET mission_scripts FOLDER lua COMMENT "Mission script" FILES ${mission_scripts})
# The serif family of Debian's fonts-vollkorn (installed by scripts/setup) under the names the game
# asks for: regular, bold and the heaviest weight.
set(fonts)
foreach(weight Regular Bold Black)
  set(source /usr/share/fonts/truetype/vollkorn/Vollkorn-${weight}.ttf)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: run scripts/setup (package fonts-vollkorn)")
  endif()
  list(APPEND fonts "${source}|Merriweather-${weight}.ttf")
endforeach()
bundle_copy(TARGET bundle_fonts FOLDER fonts COMMENT "Font" FILES ${fonts}
            USERS game_scenes_tests game_ui_tests game_script_tests game_hud_tests)
# The local store's catalogue and the configuration the splash reads.
bundle_copy(TARGET store_catalogue COMMENT "Store catalogue" FILES ${content}/store/StoreCatalogue.plist
            USERS framework_services_tests game_shop_tests)
bundle_copy(TARGET game_config COMMENT "Game configuration" FILES ${content}/config/config.plist
            USERS game_scenes_tests)
