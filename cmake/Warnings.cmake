# lumivar_warnings(<target>): the project's warning set, applied to every
# target built from our own sources.
function(lumivar_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    -Wnull-dereference -Wimplicit-fallthrough -Wformat=2)
  if(LUMIVAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
