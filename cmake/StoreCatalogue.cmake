# Copies the local store's catalogue from content/store into the bundle.
set(ASHVALE_STORE_CATALOGUE ${CMAKE_BINARY_DIR}/resources/StoreCatalogue.plist)
add_custom_command(OUTPUT ${ASHVALE_STORE_CATALOGUE}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/content/store/StoreCatalogue.plist
                           ${ASHVALE_STORE_CATALOGUE}
                   DEPENDS ${CMAKE_SOURCE_DIR}/content/store/StoreCatalogue.plist
                   COMMENT "Store catalogue")
add_custom_target(store_catalogue ALL DEPENDS ${ASHVALE_STORE_CATALOGUE})
add_dependencies(ashvale store_catalogue)
if(TARGET framework_services_tests)
  add_dependencies(framework_services_tests store_catalogue)
endif()
if(TARGET game_shop_tests)
  add_dependencies(game_shop_tests store_catalogue)
endif()
