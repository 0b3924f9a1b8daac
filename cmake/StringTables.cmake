# Copies the string tables from content/l10n into the bundle's "l10n" folder beside the executable.
file(GLOB ASHVALE_STRING_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/l10n/*.strings)
set(ASHVALE_BUNDLE_STRING_TABLES)
foreach(table ${ASHVALE_STRING_TABLES})
  get_filename_component(name ${table} NAME)
  set(target_file ${CMAKE_BINARY_DIR}/resources/l10n/${name})
  add_custom_command(OUTPUT ${target_file}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${table} ${target_file}
                     DEPENDS ${table}
                     COMMENT "String table ${name}")
  list(APPEND ASHVALE_BUNDLE_STRING_TABLES ${target_file})
endforeach()
add_custom_target(string_tables ALL DEPENDS ${ASHVALE_BUNDLE_STRING_TABLES})
