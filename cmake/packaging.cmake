# Release packages, made by cpack in a build directory (or by the package
# presets): a .zip of the Windows programs, a .tar.gz and a .deb of the Linux
# ones. Each holds the programs, their manual pages, README.md and LICENSE.
if(WIN32)
  # Beside the folder of the programs, where someone who unpacks the archive looks first.
  set(kit_doc_dir .)
else()
  set(kit_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES README.md LICENSE DESTINATION ${kit_doc_dir})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the gamedata kit contributors")
set(CPACK_PACKAGE_CONTACT "the gamedata kit contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console programs that take the data files of games apart into plain files")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} CPACK_SYSTEM_NAME)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
