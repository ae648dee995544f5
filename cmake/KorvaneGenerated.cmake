# Generated assets (compiled shaders, fonts, and the generated textures, sounds
# and levels) land in git-ignored places inside the source tree's Assets folder,
# which every build folder of that tree shares. Two build folders building at
# once must never leave a half-written asset there, so each generator writes a
# temporary file of its own build folder beside the asset and renames it into
# place; the rename replaces the old asset in one step. The .gitignore beside
# each generated asset also ignores "*.tmp-*", which a killed build may leave.
#
# korvane_generated_temp(VAR output) sets VAR to the temporary path for output;
# a custom command writes it and then runs
#   ${CMAKE_COMMAND} -E rename <temporary> <output>

string(SHA1 _korvane_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_korvane_build_hash}" 0 12 KORVANE_BUILD_TAG)

function(korvane_generated_temp var output)
  set(${var} "${output}.tmp-${KORVANE_BUILD_TAG}" PARENT_SCOPE)
endfunction()
