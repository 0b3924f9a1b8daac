# Copies the serif family of Debian's fonts-vollkorn (installed by scripts/setup) into the bundle's
# "fonts" folder under the names the game asks for: regular, bold and the heaviest weight.
set(ASHVALE_FONT_SOURCE_DIR /usr/share/fonts/truetype/vollkorn)
set(ASHVALE_BUNDLE_FONTS)
foreach(pair "Vollkorn-Regular.ttf:Merriweather-Regular.ttf" "Vollkorn-Bold.ttf:Merriweather-Bold.ttf"
             "Vollkorn-Black.ttf:Merriweather-Black.ttf")
  string(REPLACE ":" ";" names ${pair})
  list(GET names 0 source_name)
  list(GET names 1 bundle_name)
  set(source_file ${ASHVALE_FONT_SOURCE_DIR}/${source_name})
  if(NOT EXISTS ${source_file})
    message(FATAL_ERROR "${source_file} is missing: run scripts/setup (package fonts-vollkorn)")
  endif()
  set(target_file ${CMAKE_BINARY_DIR}/resources/fonts/${bundle_name})
  add_custom_command(OUTPUT ${target_file}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source_file} ${target_file}
                     DEPENDS ${source_file}
                     COMMENT "Font ${bundle_name}")
  list(APPEND ASHVALE_BUNDLE_FONTS ${target_file})
endforeach()
add_custom_target(bundle_fonts ALL DEPENDS ${ASHVALE_BUNDLE_FONTS})
add_dependencies(ashvale bundle_fonts)
foreach(font_test game_scenes_tests game_ui_tests)
  if(TARGET ${font_test})
    add_dependencies(${font_test} bundle_fonts)
  endif()
endforeach()
