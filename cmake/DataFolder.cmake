# The shipped data folder "DataFolder" beside the executable: the text sources of data/ copied
# over, the pictures rendered from their SVG sources and the DejaVu fonts the text styles name.
set(QT_DATA_FOLDER ${CMAKE_BINARY_DIR}/DataFolder)
set(QT_DEJAVU_DIR /usr/share/fonts/truetype/dejavu)

file(GLOB_RECURSE qt_data_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(qt_data_stamp ${CMAKE_BINARY_DIR}/generated/data/copied.stamp)
add_custom_command(
  OUTPUT ${qt_data_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${QT_DATA_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/data
  COMMAND ${CMAKE_COMMAND} -E touch ${qt_data_stamp}
  DEPENDS ${qt_data_sources}
  COMMENT "Copying the data folder's text sources"
  VERBATIM)

# What MakeSounds writes; keep in step with tools/MakeSounds.cpp and the three global sound lists.
set(qt_sound_files
  App/Sounds/PopUpShow.ogg App/Sounds/TileOk1.ogg App/Sounds/TileOk2.ogg App/Sounds/TileWrong.ogg
  App/Sounds/Click.ogg App/Sounds/Hover.ogg App/Sounds/Picture.ogg App/Sounds/Scene.ogg App/Sounds/Unlock.ogg
  App/Sounds/CannonFire.ogg App/Sounds/Splash.ogg App/Sounds/ShipHit.ogg App/Sounds/ShipSunk.ogg
  App/Music/Level1.ogg App/Music/Level2.ogg App/Music/Level3.ogg App/Music/Win.ogg App/Music/Map.ogg
  App/Music/Title.ogg App/Music/Diary.ogg App/Music/Sea.ogg)
list(TRANSFORM qt_sound_files PREPEND ${QT_DATA_FOLDER}/ OUTPUT_VARIABLE qt_sound_outputs)
add_custom_command(
  OUTPUT ${qt_sound_outputs}
  COMMAND MakeSounds ${QT_DATA_FOLDER}
  DEPENDS MakeSounds
  COMMENT "Synthesising the data folder's sounds and music"
  VERBATIM)

# The fonts "App/Classes.txt" names; fonts named without a folder are looked for in the
# application data folder.
set(qt_shipped_fonts DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSerif-Bold.ttf)
set(qt_font_outputs "")
foreach(font IN LISTS qt_shipped_fonts)
  add_custom_command(
    OUTPUT ${QT_DATA_FOLDER}/App/${font}
    COMMAND ${CMAKE_COMMAND} -E copy ${QT_DEJAVU_DIR}/${font} ${QT_DATA_FOLDER}/App/${font}
    DEPENDS ${QT_DEJAVU_DIR}/${font}
    VERBATIM)
  list(APPEND qt_font_outputs ${QT_DATA_FOLDER}/App/${font})
endforeach()

# rsvg-convert renders every SVG picture, the board's and the others.
find_program(QT_RSVG_CONVERT rsvg-convert REQUIRED)
# The board's levels and pictures.
include(${CMAKE_CURRENT_LIST_DIR}/BoardData.cmake)
# The diary's pictures and screen.
include(${CMAKE_CURRENT_LIST_DIR}/DiaryData.cmake)
# The other SVG pictures.
include(${CMAKE_CURRENT_LIST_DIR}/SvgArt.cmake)

# The more-games panel reads its backdrop as a JPEG, turned from the rendered picture.
set(qt_launcher_dir ${QT_DATA_FOLDER}/Branding/Launcher)
set(qt_jpeg_outputs ${qt_launcher_dir}/background.jpg)
add_custom_command(
  OUTPUT ${qt_jpeg_outputs}
  COMMAND PngToJpeg ${qt_launcher_dir}/background.png ${qt_launcher_dir}/background.jpg 92
  DEPENDS PngToJpeg ${qt_launcher_dir}/background.png
  COMMENT "Encoding the more-games backdrop"
  VERBATIM)

# The picture puzzle reads its six pictures as JPEGs, turned from the rendered pictures, and its
# picker shows each at a quarter of its size, drawn from the same source.
set(qt_puzzle_outputs "")
foreach(n RANGE 5)
  set(qt_puzzle_png ${QT_DATA_FOLDER}/Mini_Puzzles/Puzzle${n}.png)
  add_custom_command(
    OUTPUT ${QT_DATA_FOLDER}/Mini_Puzzles/Puzzle${n}.jpg
    COMMAND PngToJpeg ${qt_puzzle_png} ${QT_DATA_FOLDER}/Mini_Puzzles/Puzzle${n}.jpg 92
    DEPENDS PngToJpeg ${qt_puzzle_png}
    COMMENT "Encoding puzzle picture ${n}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${QT_DATA_FOLDER}/Mini_PuzzlesPick/Thumb-${n}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QT_DATA_FOLDER}/Mini_PuzzlesPick
    COMMAND ${QT_RSVG_CONVERT} -w 300 -h 180 ${CMAKE_SOURCE_DIR}/data/Mini_Puzzles/Puzzle${n}.svg
            -o ${QT_DATA_FOLDER}/Mini_PuzzlesPick/Thumb-${n}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/data/Mini_Puzzles/Puzzle${n}.svg
    COMMENT "Rendering puzzle thumbnail ${n}"
    VERBATIM)
  list(APPEND qt_puzzle_outputs ${QT_DATA_FOLDER}/Mini_Puzzles/Puzzle${n}.jpg ${QT_DATA_FOLDER}/Mini_PuzzlesPick/Thumb-${n}.png)
endforeach()

# The world map's picture: twenty strips of one landscape, drawn along the spots' road.
set(qt_map_strips "")
foreach(strip RANGE 19)
  list(APPEND qt_map_strips ${QT_DATA_FOLDER}/Map/Strip-${strip}.png)
endforeach()
add_custom_command(
  OUTPUT ${qt_map_strips}
  COMMAND MakeMapArt ${QT_RSVG_CONVERT} ${CMAKE_SOURCE_DIR}/data/map/LevelsPositions.txt
          ${CMAKE_SOURCE_DIR}/data/Map/Map.AppScreen ${CMAKE_BINARY_DIR}/generated/mapart ${QT_DATA_FOLDER}
  DEPENDS MakeMapArt ${CMAKE_SOURCE_DIR}/data/map/LevelsPositions.txt ${CMAKE_SOURCE_DIR}/data/Map/Map.AppScreen
  COMMENT "Drawing the world map"
  VERBATIM)

# Beside the executable, the start-up's instance limit: one copy at a time on a player's files, so
# a second copy started on them cannot write its old state over the first one's.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/Instances.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/main/Instances.dat ${CMAKE_BINARY_DIR}/Instances.dat
  DEPENDS ${CMAKE_SOURCE_DIR}/main/Instances.dat
  VERBATIM)

add_custom_target(data_folder ALL DEPENDS ${qt_data_stamp} ${CMAKE_BINARY_DIR}/Instances.dat ${qt_font_outputs} ${qt_board_outputs} ${qt_sound_outputs} ${qt_svg_outputs}
  ${qt_diary_outputs} ${qt_jpeg_outputs} ${qt_map_strips} ${qt_puzzle_outputs})
if(TARGET QuillmereTapestry)
  add_dependencies(QuillmereTapestry data_folder)
endif()
# Tests that read the laid-out folder: the data lint, the board's tests (they play every shipped
# level), the sound test (it decodes the shipped sounds), the particle test (the shipped particle
# pictures and settings), the play screen's (its screen file and the board objects' pictures), the
# players' pop-ups, the game's start-up and the world map.
foreach(reader test_engine_core_datalint test_game_durezez test_engine_presentation_sound
        test_engine_presentation_particles test_game_maingame test_game_profiles test_game_shell
        test_game_tutorial test_game_diary test_game_map)
  if(TARGET ${reader})
    add_dependencies(${reader} data_folder)
  endif()
endforeach()
