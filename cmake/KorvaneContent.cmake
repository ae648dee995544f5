# The game's art and sounds, made at build time from the readable sources
# under Art/ (Art/README.md): every "X/Y.tex" becomes "Assets/X/Y.png" and
# every "X/Y.sfx" (a sound) or "X/Y.music" (a loop of notes) becomes
# "Assets/X/Y.wav", so a source's place names its
# asset ("Art/UI/Textures/UIModal/Modal.tex" is "UI:Textures:UIModal:Modal"
# once registered in AssetRegistry.ini). The generated files are ignored by
# git; the tool writes each through a temporary file and a rename.
#
# Targets: KorvaneContent (built by default); contact-sheet, which writes
# ContactSheet.png in the build folder with every texture at 2x and its name;
# clips, which writes Clips/<robot>/ in the build folder: each robot clip of
# Art/ClassicMode/Clips.txt as a numbered strip and a preview at its timings.

set(KORVANE_ART_DIR ${CMAKE_CURRENT_LIST_DIR}/../Art)
set(KORVANE_ASSET_DIR ${CMAKE_CURRENT_LIST_DIR}/../Assets)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../Tools/ContentBuilder ${CMAKE_BINARY_DIR}/Tools/ContentBuilder)

function(korvane_build_content name)
  if(NOT DEFINED KORVANE_FONT_DIR OR NOT TARGET KorvaneFonts)
    message(FATAL_ERROR "korvane_build_content needs the game's fonts: include(KorvaneFonts) first")
  endif()
  set(palette ${KORVANE_ART_DIR}/Palette.txt)
  # Texts in pictures use the game's own fonts (cmake/KorvaneFonts.cmake).
  set(display_font ${KORVANE_FONT_DIR}/OperationalAmplifier.otf)
  set(mono_font ${KORVANE_FONT_DIR}/SourceCodePro.ttf)
  set(font_flags --font display=${display_font} --font mono=${mono_font})
  set(deps_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-deps)
  file(MAKE_DIRECTORY ${deps_dir})

  file(GLOB_RECURSE textures CONFIGURE_DEPENDS ${KORVANE_ART_DIR}/*.tex)
  file(GLOB_RECURSE sounds CONFIGURE_DEPENDS ${KORVANE_ART_DIR}/*.sfx)
  file(GLOB_RECURSE music CONFIGURE_DEPENDS ${KORVANE_ART_DIR}/*.music)
  list(SORT textures)
  list(SORT sounds)
  list(SORT music)
  set(outputs)
  foreach(source ${textures})
    file(RELATIVE_PATH relative ${KORVANE_ART_DIR} ${source})
    string(REGEX REPLACE "\\.tex$" ".png" relative_out ${relative})
    set(output ${KORVANE_ASSET_DIR}/${relative_out})
    string(MAKE_C_IDENTIFIER ${relative} stem)
    add_custom_command(
      OUTPUT ${output}
      COMMAND korvane-content texture --palette ${palette} ${font_flags}
              --depfile ${deps_dir}/${stem}.d ${source} ${output}
      DEPENDS korvane-content ${source} ${palette} ${display_font} ${mono_font}
      DEPFILE ${deps_dir}/${stem}.d
      COMMENT "Drawing texture ${relative_out}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  foreach(source ${sounds})
    file(RELATIVE_PATH relative ${KORVANE_ART_DIR} ${source})
    string(REGEX REPLACE "\\.sfx$" ".wav" relative_out ${relative})
    set(output ${KORVANE_ASSET_DIR}/${relative_out})
    add_custom_command(
      OUTPUT ${output}
      COMMAND korvane-content sound ${source} ${output}
      DEPENDS korvane-content ${source}
      COMMENT "Synthesising sound ${relative_out}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  foreach(source ${music})
    file(RELATIVE_PATH relative ${KORVANE_ART_DIR} ${source})
    string(REGEX REPLACE "\\.music$" ".wav" relative_out ${relative})
    set(output ${KORVANE_ASSET_DIR}/${relative_out})
    add_custom_command(
      OUTPUT ${output}
      COMMAND korvane-content music ${source} ${output}
      DEPENDS korvane-content ${source}
      COMMENT "Playing music ${relative_out}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${outputs})
  add_dependencies(${name} KorvaneFonts)

  add_custom_target(contact-sheet
    COMMAND korvane-content contact-sheet --palette ${palette} --font mono=${mono_font}
            --art ${KORVANE_ART_DIR} --assets ${KORVANE_ASSET_DIR} ${CMAKE_BINARY_DIR}/ContactSheet.png
    DEPENDS ${name} korvane-content
    COMMENT "Drawing the contact sheet of every generated texture"
    VERBATIM)

  set(clip_commands)
  set(weapons ${KORVANE_ASSET_DIR}/ClassicMode/Player/White/Textures/Weapons)
  foreach(robot Ronin Shinobi Oni)
    set(sheet ${KORVANE_ASSET_DIR}/ClassicMode/${robot})
    list(APPEND clip_commands
      COMMAND korvane-content clips --palette ${palette} --font mono=${mono_font}
              --table ${KORVANE_ART_DIR}/ClassicMode/Clips.txt --indexed ${sheet}/Indexed.png
              --colored ${sheet}/Colored.png --overlay ${weapons}/HeldSwordOverlay.png
              ${CMAKE_BINARY_DIR}/Clips/${robot})
  endforeach()
  add_custom_target(clips
    ${clip_commands}
    DEPENDS ${name} korvane-content
    COMMENT "Drawing the robots' clip strips and previews"
    VERBATIM)
endfunction()
