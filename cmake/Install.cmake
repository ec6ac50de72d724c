# Installation beside the binary (installed by driver/): the man page, and the
# example files for users to copy and start from.
install(FILES ${PROJECT_SOURCE_DIR}/docs/travoy.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
