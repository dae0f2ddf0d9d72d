# Compiler and linker flags, set once for each kind of target.

set(SEVRINPORT_GNU_LIKE OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(SEVRINPORT_GNU_LIKE ON)
endif()

# A Windows image that must run where no MinGW runtime DLL is: on a caller's
# machine, a technician's, or under Wine.
function(sevrinport_static_runtime target)
  if(MINGW)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# The library's own code, whichever side of the seams: every narrowing
# warned about, and neither exceptions nor RTTI, which a C caller could
# never catch or use.
function(sevrinport_library_flags target)
  if(SEVRINPORT_GNU_LIKE)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -fno-exceptions -fno-rtti)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # The staging copies are bounded copies by design, unterminated at the limit.
      target_compile_options(${target} PRIVATE -Wno-stringop-truncation)
    endif()
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 /GR-)
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    sevrinport_static_runtime(${target})
  endif()
endfunction()

# A program built beside the library: the tools, the tests, the benchmark
# and the fuzzer.
function(sevrinport_program_flags target)
  if(SEVRINPORT_GNU_LIKE)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  endif()
  sevrinport_static_runtime(${target})
endfunction()
