# Compiler warnings for the project's own targets; errors too when ADDRPEEK_WARNINGS_AS_ERRORS is on.
function(addrpeek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion)
  if(ADDRPEEK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
