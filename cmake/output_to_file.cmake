# cmake -P output_to_file.cmake -- OUTPUT PROGRAM ARGS...: runs the program and
# keeps its standard output in OUTPUT, failing the build when the program fails,
# since a build step cannot redirect output the same way on every system.
# (Without the "--", cmake would take an argument such as -P-c for its own.)
math(EXPR last "${CMAKE_ARGC} - 1")
set(output ${CMAKE_ARGV4})
set(command)
foreach(index RANGE 5 ${last})
  list(APPEND command ${CMAKE_ARGV${index}})
endforeach()
execute_process(COMMAND ${command} OUTPUT_FILE ${output}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${output}.part)
  message(FATAL_ERROR "${command} failed: ${result}")
endif()
file(RENAME ${output}.part ${output})
