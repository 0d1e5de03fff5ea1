# Writes the demo tree for one test run: the folder emptied, the tree written by TOOL into TREE,
# then the stamp beside it that tells the test programs the tree is whole.
# Run as: cmake -DTOOL=<mkdemo> -DTREE=<folder> -P WriteDemoTree.cmake
if(NOT TOOL OR NOT TREE)
  message(FATAL_ERROR "TOOL and TREE must be set")
endif()
file(REMOVE_RECURSE ${TREE})
file(REMOVE ${TREE}.stamp)
execute_process(COMMAND ${TOOL} ${TREE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${TREE} failed: ${result}")
endif()
file(TOUCH ${TREE}.stamp)
