# cmake -DBUILD_DIR=DIR -DPREFIX=DIR -DPRESENT=PATHS -DABSENT=PATHS -P check_plain_install.cmake
#
# Installs the build as a user would without a package (cmake --install) into a fresh PREFIX, then fails
# unless every path of PRESENT is there and none of ABSENT is.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} ended with ${status}")
endif()
foreach(path ${PRESENT})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "a plain install lacks ${path}")
  endif()
endforeach()
foreach(path ${ABSENT})
  if(EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "a plain install holds ${path}, which it must not")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
