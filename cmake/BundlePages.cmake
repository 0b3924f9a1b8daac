# Copies the game's own web pages (privacy policy, about page) from content/pages into the bundle's
# "pages" folder, where the game opens them as local files.
file(GLOB ASHVALE_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/pages/*.html)
set(ASHVALE_BUNDLE_PAGES)
foreach(page ${ASHVALE_PAGES})
  get_filename_component(name ${page} NAME)
  set(target_file ${CMAKE_BINARY_DIR}/resources/pages/${name})
  add_custom_command(OUTPUT ${target_file}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page} ${target_file}
                     DEPENDS ${page}
                     COMMENT "Page ${name}")
  list(APPEND ASHVALE_BUNDLE_PAGES ${target_file})
endforeach()
add_custom_target(bundle_pages ALL DEPENDS ${ASHVALE_BUNDLE_PAGES})
add_dependencies(ashvale bundle_pages)
if(TARGET framework_platform_tests)
  add_dependencies(framework_platform_tests bundle_pages)
endif()
