# A module's detail/ headers are its own: fails when a source outside engine/<module>/ includes one of
# engine/<module>/detail/, the module's tests (tests/engine/<module>/) aside.
#   cmake -DROOT=<source tree> [-DSKIP=<folder under ROOT>] -P detail_includes.cmake
# Every folder of ROOT is read except build folders (a CMakeCache.txt, or a name starting with "build")
# and hidden ones.
if(NOT ROOT)
  message(FATAL_ERROR "detail_includes.cmake: ROOT not set")
endif()

file(GLOB tops LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(sources)
foreach(top ${tops})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^(\\.|build)" OR EXISTS ${ROOT}/${top}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${ROOT}
    ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.inl ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.cc)
  list(APPEND sources ${found})
endforeach()

set(crossings 0)
foreach(source ${sources})
  if(SKIP AND source MATCHES "^${SKIP}/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]engine/[A-Za-z0-9_]+/detail/")
  foreach(line ${includes})
    string(REGEX MATCH "engine/([A-Za-z0-9_]+)/detail/[^>\"]*" header "${line}")
    set(module ${CMAKE_MATCH_1})
    if(source MATCHES "^(tests/)?engine/${module}/")
      continue()
    endif()
    message("${source}: includes ${header}, private to engine/${module}")
    math(EXPR crossings "${crossings} + 1")
  endforeach()
endforeach()

list(LENGTH sources count)
if(crossings GREATER 0)
  message(FATAL_ERROR "${crossings} includes of a private detail/ header from outside its module")
endif()
message("${count} sources read; no detail/ header is included outside its module")
