# Copies the mission scripts from content/lua into the bundle's "lua" folder beside the executable.
file(GLOB ASHVALE_MISSION_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/lua/*.lua)
set(ASHVALE_BUNDLE_MISSION_SCRIPTS)
foreach(script ${ASHVALE_MISSION_SCRIPTS})
  get_filename_component(name ${script} NAME)
  set(target_file ${CMAKE_BINARY_DIR}/resources/lua/${name})
  add_custom_command(OUTPUT ${target_file}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${script} ${target_file}
                     DEPENDS ${script}
                     COMMENT "Mission script ${name}")
  list(APPEND ASHVALE_BUNDLE_MISSION_SCRIPTS ${target_file})
endforeach()
add_custom_target(mission_scripts ALL DEPENDS ${ASHVALE_BUNDLE_MISSION_SCRIPTS})
add_dependencies(ashvale mission_scripts)
