# Read by cpack once for each package it makes, with CPACK_GENERATOR the one at hand: what a single package
# takes beyond the plain install.
if(CPACK_GENERATOR STREQUAL "DEB")
  # The plain install and Debian's own files (the lintian override), into the one .deb.
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${build_dir};${CPACK_PACKAGE_NAME};Unspecified;/"
      "${build_dir};${CPACK_PACKAGE_NAME};debian;/")
endif()
