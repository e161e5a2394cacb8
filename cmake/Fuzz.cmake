# Fuzz targets are built only in the fuzz configuration (tools/fuzz), which
# compiles everything with clang and the address and undefined-behaviour
# sanitizers.
#
# lumivar_fuzz_target(<name> SOURCES ... LIBS ... [SEEDS <generator target> [SEED_ARGS ...] | SEED_WRITER <source>]
#                     [OPTIONS <libFuzzer flag> ...])
#   Seeds come from tests/fuzz/corpus/<name>/ when that folder exists, and
#   from the generator, which is run with SEED_ARGS and then a folder to write
#   them into; SEED_WRITER builds that generator from one source with the
#   logfile writer. fuzz-seeds/<name> holds the generator's command, one word
#   a line. OPTIONS are libFuzzer flags tools/fuzz gives the target after its
#   own (the last of a flag wins), from fuzz-options/<name>, one a line: a
#   target whose inputs take longer sets its own -timeout.
option(LUMIVAR_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(LUMIVAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMIVAR_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(lumivar_fuzzers)
endif()

function(lumivar_fuzz_target name)
  if(NOT LUMIVAR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;SEED_WRITER" "SOURCES;LIBS;SEED_ARGS;OPTIONS" ${ARGN})
  if(F_SEED_WRITER)
    # A program of its own that writes the starting corpus with the logfile writer.
    set(F_SEEDS ${name}_seeds)
    add_executable(${F_SEEDS} ${F_SEED_WRITER})
    target_link_libraries(${F_SEEDS} PRIVATE lumivar_logwriter)
    set_target_properties(${F_SEEDS} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)
    lumivar_warnings(${F_SEEDS})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(lumivar_fuzzers ${name})
  if(F_OPTIONS)
    list(JOIN F_OPTIONS "\n" options)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-options/${name} CONTENT "${options}\n")
  endif()
  if(F_SEEDS)
    set(command "$<TARGET_FILE:${F_SEEDS}>")
    foreach(arg IN LISTS F_SEED_ARGS)
      string(APPEND command "\n${arg}")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-seeds/${name} CONTENT "${command}\n")
    add_dependencies(lumivar_fuzzers ${F_SEEDS})
  endif()
endfunction()
