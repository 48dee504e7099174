# Instrumented builds, each in its own build folder (see the Makefile):
#   REDOUBT_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer on everything, no recovery, so the
#                     first fault stops the program with a report (`make sanitize`).
#   REDOUBT_FUZZ      libFuzzer targets under fuzz/ (clang only); every library is instrumented for
#                     coverage and built with both sanitizers (`make fuzz`).
option(REDOUBT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(REDOUBT_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)

set(REDOUBT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(REDOUBT_SANITIZE OR REDOUBT_FUZZ)
  add_compile_options(${REDOUBT_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

if(REDOUBT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "REDOUBT_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # clang 14 cannot emit a coroutine with both coverage and the indirect-call type check ("Cannot represent
  # a difference across sections"); that one check goes, every other stays.
  add_compile_options(-fno-sanitize=function)
endif()
