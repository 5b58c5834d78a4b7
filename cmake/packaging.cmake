# Release packages, made by cpack in a build directory (or by the package
# presets): a .zip of the Windows programs, a .tar.gz and a .deb of the Linux
# ones. Each holds the programs, their manual pages, README.md and LICENSE.
if(WIN32)
  # Beside the folder of the programs, where someone who unpacks the archive looks first.
  set(kit_doc_dir .)
  # The worked example starts from the sample set. A Windows user has no build of their own to run
  # make_samples from, so the Windows programs bring it; on Linux the README's first command builds it.
  install(TARGETS make_samples RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  set(kit_doc_dir ${CMAKE_INSTALL_DOCDIR})
  # Where a Debian system looks for a package's licence and history: the licence as it is, the history
  # compressed as the manual pages are.
  install(FILES LICENSE DESTINATION ${kit_doc_dir} RENAME copyright)
  kit_gzip(changelog ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${kit_doc_dir})
  # The programs are linked whole on purpose (cmake/program.cmake). Only the .deb takes this: it speaks to
  # Debian's package checker, so a plain install and the tarball leave it out (cmake/cpack_per_package.cmake).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES README.md LICENSE DESTINATION ${kit_doc_dir})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the gamedata kit contributors")
set(CPACK_PACKAGE_CONTACT "gamedata kit contributors <gamedata-kit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console programs that take the data files of games apart into plain files")
# Lines of at most 80 characters, as a package's long description wants them.
set(CPACK_PACKAGE_DESCRIPTION [[
For modders: kvcut cuts a container at every Lzs1 signature into pieces,
mlcut writes the members of table archives into files of their own, mlext and
drext decompress LZSS streams in place, and undelta undoes byte-wise delta
coding; mlenc and drenc compress in place again, into the shortest streams
there are, kvjoin, mljoin and endelta put the data back together, and kitinfo
says what a file is and tests its streams without writing anything. kitunpack
and kitrepack make the whole round trip one command each way: a file into a
folder of decoded parts and back, unchanged parts byte for byte. Each
program reports on standard output and ends with an exit status that scripts
can test. An input is only ever replaced by its complete result.]])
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
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_per_package.cmake)
include(CPack)

if(KIT_BUILD_TESTS)
  # A plain install never takes Debian's own files; the Windows one brings the sample maker, the Linux one not.
  if(WIN32)
    set(present ${CMAKE_INSTALL_BINDIR}/kvcut.exe ${CMAKE_INSTALL_BINDIR}/make_samples.exe)
    set(absent ${CMAKE_INSTALL_DATADIR}/lintian)
  else()
    set(present ${CMAKE_INSTALL_BINDIR}/kvcut)
    set(absent ${CMAKE_INSTALL_DATADIR}/lintian ${CMAKE_INSTALL_BINDIR}/make_samples)
  endif()
  add_test(NAME Packaging.PlainInstall
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/plain-install
            "-DPRESENT=${present}" "-DABSENT=${absent}" -P ${PROJECT_SOURCE_DIR}/cmake/check_plain_install.cmake)
endif()
