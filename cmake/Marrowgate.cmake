# mg_library(NAME [OPEN] [DEPS ...]): one static library from every .cpp file in the calling
# folder. A folder with no sources yet is an interface library, so the folders above it can
# already link it.
#
# Layering: a library compiles against an include tree of its own, build/include/NAME, which
# holds links to its own folder and to the folders of the libraries it links (directly or
# through them), and nothing else. So "QFLibNG/..." is not found from platform/, "game/..." not
# from QFLibNG/, and "tools/..." not from the game. OPEN (tools only) gives the whole source
# tree instead, to the library and to everything that links it: tools, tests and benchmarks may
# include every folder.
function(mg_library name)
  cmake_parse_arguments(ARG "OPEN" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(folders ${folder})
  foreach(dep ${ARG_DEPS})
    get_property(dep_folders GLOBAL PROPERTY MG_FOLDERS_${dep})
    list(APPEND folders ${dep_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY MG_FOLDERS_${name} ${folders})
  mg_include_tree(tree ${name})
  file(REMOVE_RECURSE ${tree})
  foreach(f ${folders})
    get_filename_component(parent ${tree}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${f} ${tree}/${f} SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    if(ARG_OPEN)
      target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    else()
      target_include_directories(${name} PRIVATE ${tree})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${MG_LIBRARY_OPTIONS})
  else()
    add_library(${name} INTERFACE)
    if(ARG_OPEN)
      target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    endif()
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# mg_include_tree(VAR NAME): the include tree of the library NAME (see mg_library).
function(mg_include_tree var name)
  set(${var} ${CMAKE_BINARY_DIR}/include/${name} PARENT_SCOPE)
endfunction()

# mg_check_only(TARGET ...): the targets' sources only go through the compiler's front end, for
# its warnings; their objects and programs are empty files, never run.
function(mg_check_only)
  set_target_properties(${ARGN} PROPERTIES C_COMPILER_LAUNCHER ${MG_SYNTAX_ONLY}
    CXX_COMPILER_LAUNCHER ${MG_SYNTAX_ONLY} C_LINKER_LAUNCHER ${MG_SYNTAX_ONLY}
    CXX_LINKER_LAUNCHER ${MG_SYNTAX_ONLY})
endfunction()

# mg_test_folder(NAME FOLDER [DEPS ...]): one GoogleTest program from every .cpp in FOLDER.
# Tests run headless; each test gets a fresh scratch folder from the fixture helpers. A
# ThreadSanitizer build makes the program of the folder's sources that MG_THREAD_TESTS names
# (paths under the calling folder); the folder's other sources, NAME_checked, only have their
# warnings checked.
function(mg_test_folder name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(MARROWGATE_TSAN)
    set(threaded "")
    set(checked "")
    foreach(src IN LISTS sources)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(rel IN_LIST MG_THREAD_TESTS)
        list(APPEND threaded ${src})
      else()
        list(APPEND checked ${src})
      endif()
    endforeach()
    if(checked)
      add_library(${name}_checked OBJECT ${checked})
      target_link_libraries(${name}_checked PRIVATE ${ARG_DEPS} testsupport GTest::gmock GTest::gtest)
      target_compile_definitions(${name}_checked PRIVATE MARROWGATE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      if(MARROWGATE_PCH)
        target_precompile_headers(${name}_checked PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
      endif()
      mg_check_only(${name}_checked)
    endif()
    set(sources ${threaded})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE MARROWGATE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The test framework's headers are most of what a test source costs to compile (off by
  # default: the compiler cache does not keep sources that read a precompiled header).
  if(MARROWGATE_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  # Under the sanitizers a test costs little beside its program's start-up, so ctest starts a
  # program once a suite, not once a test (cmake/ListTestSuites.cmake lists the suites after
  # every build). Without position independence the start-up loses the third it spent
  # relocating the program (ThreadSanitizer wants it kept).
  if(NOT MARROWGATE_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  set(props ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy" FIXTURES_REQUIRED DemoTree)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  else()
    # Headless: no test outside the window label may need a display.
    list(APPEND props ENVIRONMENT "SDL_VIDEODRIVER=dummy")
  endif()
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_props.cmake)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(written "set(mg_suite_props")
  foreach(p IN LISTS props)
    string(APPEND written " [==[${p}]==]")
  endforeach()
  file(WRITE ${props_file} "${written})\n")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUT=${suites_file}
            -DPROPS=${props_file} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${suites_file} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites_file}]==])\n  include([==[${suites_file}]==])\n"
    "else()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
