# Writes the ctest file of one test program: one test a suite, run in one process with a filter
# on the suite. A process a test cost about a second of start-up under the sanitizers (a
# 170 MB program to map, relocate and scan for leaks at exit), which was most of the test
# stage; every program passes whole in one process, so its suites may share one.
# Run as: cmake -DPROGRAM=<test program> -DOUT=<ctest file> -DPROPS=<properties file>
#               -DWORKDIR=<folder> -P ListTestSuites.cmake
foreach(var PROGRAM OUT PROPS WORKDIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} must be set")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                        ${PROGRAM} --gtest_list_tests
                WORKING_DIRECTORY ${WORKDIR} TIMEOUT 60
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${result}\n${listing}")
endif()
get_filename_component(program_name ${PROGRAM} NAME)
string(REPLACE "\n" ";" lines "${listing}")
set(content "include([==[${PROPS}]==])\n")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a dot; a typed or
  # parameterised suite adds a comment after it.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND content
      "add_test([==[${program_name}:${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${program_name}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] \${mg_suite_props})\n")
  endif()
endforeach()
file(WRITE ${OUT} "${content}")
