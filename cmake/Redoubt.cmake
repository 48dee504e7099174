# The layers from the bottom up. A library of a layer sees only its own layer and the ones below: its
# include root is a folder of the build holding links to those layers' source folders, so a wrong arrow
# (engine/ including game/ or sdk/) fails to compile, not only to link. Inside the engine the arrows are
# kept one facility at a time (redoubt_facility_root).
set(REDOUBT_LAYERS engine sdk game)

# The game folders that form the gameplay library (redoubt_gameplay). They call each other both ways, so
# they share one library, and the game's lower folders (core, data, screens) must not see them: the game
# layer's include root links the lower folders one by one, and the gameplay folders get a root of their
# own that links the whole game folder. A lower game file including a gameplay header fails to compile.
set(REDOUBT_GAMEPLAY_FOLDERS boot actors combat world ai hud menu rewards)

# The include root of a layer's libraries, made at configure time. The pseudo-layer "gameplay" sees
# everything the game layer sees and the gameplay folders.
function(redoubt_layer_root layer out)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  set(top_layer ${layer})
  if(layer STREQUAL "gameplay")
    set(top_layer game)
  endif()
  list(FIND REDOUBT_LAYERS ${top_layer} top)
  foreach(index RANGE ${top})
    list(GET REDOUBT_LAYERS ${index} below)
    if(below STREQUAL "game" AND layer STREQUAL "game")
      redoubt_link_lower_game(${root}/game)
    elseif(NOT EXISTS ${root}/${below})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${below} ${root}/${below} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Fills <dir> with links to the game's folders that lie below the gameplay library (an older build's
# link to the whole game folder is replaced).
function(redoubt_link_lower_game dir)
  if(IS_SYMLINK ${dir})
    file(REMOVE ${dir})
  endif()
  file(MAKE_DIRECTORY ${dir})
  file(GLOB entries RELATIVE ${PROJECT_SOURCE_DIR}/game ${PROJECT_SOURCE_DIR}/game/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/game/${entry} AND NOT entry IN_LIST REDOUBT_GAMEPLAY_FOLDERS
       AND NOT EXISTS ${dir}/${entry})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/game/${entry} ${dir}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The include root of one engine facility's library, made at configure time: a link to the facility's own
# folder and nothing else. A library's root passes to the libraries that link it, so an engine library sees
# its own folder and those of the libraries it depends on: animation, which does not link the UI, cannot
# include a UI header.
function(redoubt_facility_root target relative out)
  set(root ${PROJECT_BINARY_DIR}/layers/engine-facilities/${target})
  get_filename_component(parent ${root}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${relative})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${relative} ${root}/${relative} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# One static library per module folder: every .cpp in the folder is compiled in, so adding a file
# needs no CMake edit. A folder with headers only becomes an interface library. The folder's layer (the
# first folder under the source root) decides what it may include; a game folder of the gameplay library
# sees the gameplay layer; in the engine, its DEPS do. Several folders of one layer may form one library
# (the gameplay folders do).
#   redoubt_module(<target> <folder> [<folder>...] [DEPS <targets...>])
function(redoubt_module target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(folders ${folder} ${ARG_UNPARSED_ARGUMENTS})
  set(sources)
  set(include_root)
  foreach(each ${folders})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${each})
    string(REGEX MATCH "^[^/]+" layer "${relative}")
    if(layer STREQUAL "game")
      string(REGEX MATCH "^game/([^/]+)" unused "${relative}")
      if(CMAKE_MATCH_1 IN_LIST REDOUBT_GAMEPLAY_FOLDERS)
        set(layer gameplay)
      endif()
    endif()
    if(layer STREQUAL "engine")
      redoubt_facility_root(${target} ${relative} root)
    elseif(layer IN_LIST REDOUBT_LAYERS OR layer STREQUAL "gameplay")
      redoubt_layer_root(${layer} root)
    else()
      set(root ${PROJECT_SOURCE_DIR})
    endif()
    if(include_root AND NOT include_root STREQUAL root)
      message(FATAL_ERROR "redoubt_module(${target}): ${each} lies in another layer than ${folder}")
    endif()
    set(include_root ${root})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${each}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per test folder, registered with CTest. A case of a parameterised suite is
# registered under the name its suite's name generator gives it ("Tables/Check.Reports/ActorWeapon"),
# never with the printed value, which for a struct is a dump of its bytes.
#   redoubt_test(<name> <folder> [DEPS <targets...>])
function(redoubt_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE REDOUBT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             REDOUBT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()

# One Google Benchmark executable per .cpp file in a folder, each a dependency of redoubt_benchmarks and
# listed in bench-programs.txt of the build folder, which scripts/bench.sh reads.
#   redoubt_bench(<folder> [DEPS <targets...>])
function(redoubt_bench folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_include_directories(${stem} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${stem} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(${stem} PRIVATE REDOUBT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(redoubt_benchmarks ${stem})
    file(APPEND ${PROJECT_BINARY_DIR}/bench-programs.txt "${CMAKE_CURRENT_BINARY_DIR}/${stem}\n")
  endforeach()
endfunction()

# One libFuzzer executable per target, listed with its seed folders (under the source root) in
# fuzz-targets.txt of the build folder, which scripts/fuzz.sh reads.
#   redoubt_fuzz(<name> <source> [SEEDS <folders...>] [DEPS <targets...>])
function(redoubt_fuzz name source)
  cmake_parse_arguments(ARG "" "" "SEEDS;DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE REDOUBT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(redoubt_fuzz_targets ${name})
  list(JOIN ARG_SEEDS " " seeds)
  file(APPEND ${PROJECT_BINARY_DIR}/fuzz-targets.txt "${name} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${seeds}\n")
endfunction()
