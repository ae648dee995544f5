# The game's two vector fonts come from Debian font packages and are copied into
# the asset folder at build time, each with its package's licence beside it, so
# the repository carries no font binaries. Tools/install-deps.sh installs the
# packages; a missing one stops the configure step with the package to install.
# Each copy goes through a temporary file and a rename (cmake/KorvaneGenerated.cmake).
#
#   "Fonts:Vector:SourceCodePro"        monospace   fonts-jetbrains-mono
#   "Fonts:Vector:OperationalAmplifier" display     fonts-bebas-neue

include(KorvaneGenerated)

set(KORVANE_FONT_DIR ${CMAKE_CURRENT_LIST_DIR}/../Assets/Fonts/Vector)

function(korvane_copy_font target font_name source licence package)
  if(NOT EXISTS ${source} OR NOT EXISTS ${licence})
    message(FATAL_ERROR "Font \"${font_name}\" needs ${source} and ${licence}: install the Debian package ${package} (Tools/install-deps.sh)")
  endif()
  get_filename_component(extension ${source} LAST_EXT)
  set(font_out ${KORVANE_FONT_DIR}/${font_name}${extension})
  set(licence_out ${KORVANE_FONT_DIR}/${font_name}.LICENSE)
  korvane_generated_temp(font_temp ${font_out})
  korvane_generated_temp(licence_temp ${licence_out})
  add_custom_command(
    OUTPUT ${font_out} ${licence_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_FONT_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${font_temp}
    COMMAND ${CMAKE_COMMAND} -E rename ${font_temp} ${font_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${licence} ${licence_temp}
    COMMAND ${CMAKE_COMMAND} -E rename ${licence_temp} ${licence_out}
    DEPENDS ${source} ${licence}
    COMMENT "Copying font ${font_name} from ${package}"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY SOURCES ${font_out} ${licence_out})
endfunction()

add_custom_target(KorvaneFonts ALL)
korvane_copy_font(KorvaneFonts SourceCodePro
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
  /usr/share/doc/fonts-jetbrains-mono/copyright
  fonts-jetbrains-mono)
korvane_copy_font(KorvaneFonts OperationalAmplifier
  /usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf
  /usr/share/doc/fonts-bebas-neue/copyright
  fonts-bebas-neue)
