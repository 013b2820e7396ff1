# Compiler warnings as one INTERFACE target that each of our targets links PRIVATE, so that the
# flags reach our own code only, never GoogleTest's or Google Benchmark's.
option(VORNSTRIP_WERROR "Treat compiler warnings as errors" OFF)

add_library(vornstrip_warnings INTERFACE)
target_compile_options(vornstrip_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)
if(VORNSTRIP_WERROR)
  target_compile_options(vornstrip_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Werror>
    $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()

# Gives `target` the project's warnings.
function(vornstrip_add_warnings target)
  target_link_libraries(${target} PRIVATE vornstrip_warnings)
endfunction()
