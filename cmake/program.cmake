# kit_library(NAME SOURCES...): the logic of a program, or a part shared by
# several, as a library that the programs, the tests and the fuzzers link.
# Its headers are included by their folder's name ("container/split.hpp"), from
# the folder that holds it: lib/ or programs/.
function(kit_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC kitutil)
endfunction()

# kit_link_as_program(TARGET): links TARGET as the kit's programs are linked.
function(kit_link_as_program name)
  if(NOT WIN32)
    # Loading and binding shared libraries costs more than decoding a small file, and batches run a program
    # per file: the programs are linked whole, still position-independent. Builds with tests bind the C
    # library, whose calls the fault-injection tests replace by preloading, and a sanitizer's runtime needs
    # the dynamic loader: those link only the C++ runtime in.
    if(KIT_BUILD_TESTS OR CMAKE_EXE_LINKER_FLAGS MATCHES "-fsanitize")
      target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    else()
      target_link_options(${name} PRIVATE -static-pie)
    endif()
  endif()
endfunction()

# kit_program(NAME SOURCES... [LIBS libs...]): one of the kit's command-line
# programs, installed into bin/.
function(kit_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kitutil ${arg_LIBS})
  kit_link_as_program(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# kit_test(NAME SOURCES... [LIBS libs...] [PROGRAMS programs...]): a GoogleTest
# executable registered with CTest; PROGRAMS are the programs it runs. Its tests
# require the fixtures named in KIT_TEST_FIXTURES.
function(kit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS;PROGRAMS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kittest ${arg_LIBS})
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
  endif()
  if(KIT_TEST_FIXTURES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES FIXTURES_REQUIRED "${KIT_TEST_FIXTURES}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kit_gzip(TARGET DIR SOURCES...): a target of the default build that makes
# DIR/NAME.gz of each SOURCE, compressed the way Debian wants documentation
# (best compression, no name or time stored, so that a build can be reproduced).
function(kit_gzip target dir)
  find_program(KIT_GZIP gzip REQUIRED)
  set(outputs)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${dir}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/output_to_file.cmake -- ${dir}/${name}.gz
              ${KIT_GZIP} -9nc ${source}
      DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${dir}/${name}.gz)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
