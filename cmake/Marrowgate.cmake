# mg_library(NAME [DEPS ...]): one static library from every .cpp file in the calling folder.
# A folder with no sources yet is an interface library, so later subsystems can already link it.
function(mg_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# mg_test_folder(NAME FOLDER [DEPS ...]): one GoogleTest program from every .cpp in FOLDER.
# Tests run headless; each test gets a fresh scratch folder from the fixture helpers.
function(mg_test_folder name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gmock GTest::gtest_main)
  # Discovered tests take each list entry of a property as an argument of its own, so every
  # property carries one variable: the environment and its modification one each, and the
  # source folder comes in as a definition.
  target_compile_definitions(${name} PRIVATE MARROWGATE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  else()
    # Headless: no test outside the window label may need a display.
    list(APPEND props ENVIRONMENT "SDL_VIDEODRIVER=dummy")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()
