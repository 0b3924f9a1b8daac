# `cmake --install`: the game with its bundle in one folder (the bundle is found beside the
# executable), a command in the programs folder, a desktop entry and an icon, so that the game
# appears in the desktop's menu.
include(GNUInstallDirs)
set(ASHVALE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/ashvale)
install(TARGETS ashvale RUNTIME DESTINATION ${ASHVALE_INSTALL_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${ASHVALE_INSTALL_DIR}/resources)
# The command is a relative link, so the installed tree may move; the prefix is the one given at
# install time (`--prefix`).
file(RELATIVE_PATH ASHVALE_COMMAND_TARGET /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ASHVALE_INSTALL_DIR}/ashvale)
install(CODE "
  set(command \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ashvale\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${command}\")
  file(CREATE_LINK \"${ASHVALE_COMMAND_TARGET}\" \"\${command}\" SYMBOLIC)
  message(STATUS \"Installing: \${command} -> ${ASHVALE_COMMAND_TARGET}\")
")
install(FILES ${CMAKE_SOURCE_DIR}/content/desktop/ashvale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/content/desktop/ashvale.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
