# The layers from the bottom up. A library of a layer sees only its own layer and the ones below: its
# include root is a folder of the build holding links to those layers' source folders, so a wrong arrow
# (engine/ including game/ or sdk/) fails to compile, not only to link. Inside the engine the arrows are
# kept one facility at a time (redoubt_facility_root).
set(REDOUBT_LAYERS engine sdk game)

# The include root of a layer's libraries, made at configure time.
function(redoubt_layer_root layer out)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  list(FIND REDOUBT_LAYERS ${layer} top)
  file(MAKE_DIRECTORY ${root})
  foreach(index RANGE ${top})
    list(GET REDOUBT_LAYERS ${index} below)
    if(NOT EXISTS ${root}/${below})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${below} ${root}/${below} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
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
# first folder under the source root) decides what it may include; in the engine, its DEPS do.
#   redoubt_module(<target> <folder> [DEPS <targets...>])
function(redoubt_module target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  string(REGEX MATCH "^[^/]+" layer "${relative}")
  if(layer STREQUAL "engine")
    redoubt_facility_root(${target} ${relative} include_root)
  elseif(layer IN_LIST REDOUBT_LAYERS)
    redoubt_layer_root(${layer} include_root)
  else()
    set(include_root ${PROJECT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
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
