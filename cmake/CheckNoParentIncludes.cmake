# Fails when a source or header under ROOT includes a file by a path that climbs out of its
# folder (#include "../...): such a path passes the per-library include trees that keep the
# layering. Run as: cmake -DROOT=<folder> -P CheckNoParentIncludes.cmake
cmake_policy(SET CMP0009 NEW)  # symbolic links (the include trees) are not followed
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cpp ${ROOT}/*.cc ${ROOT}/*.c ${ROOT}/*.inl)
set(found "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${ROOT} ${f})
  # The build folders hold generated files and the dependencies' sources.
  if(rel MATCHES "^build/" OR rel MATCHES "/_deps/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND found "${rel}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "Includes that climb out of their folder:\n${report}")
endif()
