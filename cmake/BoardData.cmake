# The board's data: the level files built from data/MainGame/LevelSources and checked by line
# logic, the board pictures rendered from the SVG templates of data/MainGame/BoardArt, and the
# summary's text file with the levels' titles. Included by DataFolder.cmake; adds its outputs to
# qt_board_outputs.
set(qt_level_sources ${CMAKE_SOURCE_DIR}/data/MainGame/LevelSources/Tutorial.txt)
foreach(stage RANGE 1 20)
  string(LENGTH "${stage}" digits)
  set(padded ${stage})
  if(digits EQUAL 1)
    set(padded 0${stage})
  endif()
  list(APPEND qt_level_sources ${CMAKE_SOURCE_DIR}/data/MainGame/LevelSources/Stage-${padded}.txt)
endforeach()
set(qt_level_files "")
foreach(stage RANGE 1 20)
  foreach(level RANGE 1 5)
    list(APPEND qt_level_files ${QT_DATA_FOLDER}/MainGame/Levels/Level-${stage}-${level}.ml)
  endforeach()
endforeach()
foreach(n RANGE 1 4)
  list(APPEND qt_level_files ${QT_DATA_FOLDER}/MainGame/Levels/Tutorial-Level-${n}.ml)
endforeach()
list(LENGTH qt_level_files qt_level_count)
set(qt_palette_source ${CMAKE_SOURCE_DIR}/data/MainGame/DurezezData/RGBS.txt)
# A level the checker cannot finish by line logic stops the build here.
add_custom_command(
  OUTPUT ${qt_level_files}
  COMMAND MakeLevels ${qt_palette_source} ${QT_DATA_FOLDER}/MainGame/Levels ${qt_level_sources}
  COMMAND LevelChecker --palette ${qt_palette_source} --count ${qt_level_count} ${QT_DATA_FOLDER}/MainGame/Levels
  DEPENDS MakeLevels LevelChecker ${qt_level_sources} ${qt_palette_source}
  COMMENT "Building and checking the level files"
  VERBATIM)

file(GLOB qt_board_templates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/MainGame/BoardArt/*.svg)
set(qt_board_art_stamp ${CMAKE_BINARY_DIR}/generated/boardart/rendered.stamp)
add_custom_command(
  OUTPUT ${qt_board_art_stamp}
  COMMAND MakeBoardArt ${QT_RSVG_CONVERT} ${CMAKE_SOURCE_DIR}/data/MainGame/BoardArt ${CMAKE_BINARY_DIR}/generated/boardart/svg ${QT_DATA_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E touch ${qt_board_art_stamp}
  DEPENDS MakeBoardArt ${qt_board_templates}
  COMMENT "Rendering the board pictures"
  VERBATIM)

# The summary's text file: the level titles of the sources, then the lines that follow them.
set(qt_summary_text ${QT_DATA_FOLDER}/Local/en/txt/Summary.txt)
set(qt_summary_more ${CMAKE_SOURCE_DIR}/data/Local/en/SummaryQuestions.txt)
add_custom_command(
  OUTPUT ${qt_summary_text}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QT_DATA_FOLDER}/Local/en/txt
  COMMAND MakeSummaryText ${qt_summary_text} ${qt_summary_more} ${qt_level_sources}
  DEPENDS MakeSummaryText ${qt_level_sources} ${qt_summary_more}
  COMMENT "Writing the summary's level titles"
  VERBATIM)

set(qt_board_outputs ${qt_level_files} ${qt_board_art_stamp} ${qt_summary_text})

if(QT_TESTS)
  # CI runs the checker over the shipped levels as a test too.
  add_test(NAME level_checker
    COMMAND LevelChecker --palette ${QT_DATA_FOLDER}/MainGame/DurezezData/RGBS.txt --count ${qt_level_count}
      ${QT_DATA_FOLDER}/MainGame/Levels)
  # The checker program itself refuses broken level files, each with its reason (the files are
  # the fuzz target's seeds).
  set(qt_checker_files ${CMAKE_SOURCE_DIR}/tests/tools/levels/corpus/fuzz_level_checker)
  add_test(NAME level_checker_passes_sound COMMAND LevelChecker ${qt_checker_files}/Sound.ml)
  foreach(pair "TwoSolutions|two or more solutions" "GuessNeeded|needs a guess"
               "LineTooLong|longer than 25 cells")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 reason)
    add_test(NAME level_checker_refuses_${file} COMMAND LevelChecker ${qt_checker_files}/${file}.ml)
    set_tests_properties(level_checker_refuses_${file} PROPERTIES
      PASS_REGULAR_EXPRESSION "${reason}.*1 failed")
  endforeach()
endif()
