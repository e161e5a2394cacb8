# lumivar_all: the program and everything that ships in its folder (bin/):
# the programs and their tools, the string libraries, the default profile
# files, the getting-started guides and the sample logfiles. tools/start
# builds exactly this target.
#
# A target that makes a file of the program folder joins it:
#   lumivar_ships(<target>...)
# (lumivar_default_profiles does so for the profile files it makes).
add_custom_target(lumivar_all)

function(lumivar_ships)
  add_dependencies(lumivar_all ${ARGN})
endfunction()
