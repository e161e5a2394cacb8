# lumivar_string_library(<name> <data file> <output folder>)
# Builds lib<name>.so: the clsResources class over the table in <data file>.
set(LUMIVAR_STRINGS_DIR ${CMAKE_CURRENT_LIST_DIR}/../strings)

function(lumivar_string_library name datafile outdir)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_table.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND lvstrgen ${datafile} ${generated}
    DEPENDS lvstrgen ${datafile}
    COMMENT "String table ${name}"
    VERBATIM)
  add_library(${name} SHARED ${LUMIVAR_STRINGS_DIR}/cls_resources.cpp ${generated})
  target_compile_definitions(${name} PRIVATE LV_LIBRARY_NAME="${name}")
  target_include_directories(${name} PRIVATE ${LUMIVAR_STRINGS_DIR})
  target_link_libraries(${name} PRIVATE lumivar_class_abi)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  lumivar_warnings(${name})
endfunction()

# A profile file that ships in the program folder, made at build time by its
# generator (which stays out of the program folder):
#   lumivar_default_profiles(<target> <generator> <source> <output file name> LIBS ...)
function(lumivar_default_profiles target generator source output)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(LUMIVAR_FUZZ)
    return()
  endif()
  add_executable(${generator} ${source})
  target_link_libraries(${generator} PRIVATE ${ARG_LIBS})
  set_target_properties(${generator} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/buildtools)
  lumivar_warnings(${generator})
  add_custom_command(
    OUTPUT ${LUMIVAR_BIN_DIR}/${output}
    COMMAND ${generator} ${LUMIVAR_LIB_DIR} ${LUMIVAR_BIN_DIR}/${output}
    DEPENDS ${generator} LV1033
    COMMENT "Default profiles: ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${LUMIVAR_BIN_DIR}/${output})
  lumivar_ships(${target})
endfunction()
