# The diary's data: its pictures "Diary/LevelPics.dat" written from the level sources (so that every
# picture is its level's solution), and its screen file and scene pictures made by MakeDiaryArt.
# Included by DataFolder.cmake after BoardData.cmake (it uses qt_level_sources); adds its outputs to
# qt_diary_outputs.
set(qt_level_pics ${QT_DATA_FOLDER}/Diary/LevelPics.dat)
add_custom_command(
  OUTPUT ${qt_level_pics}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QT_DATA_FOLDER}/Diary
  COMMAND MakeLevelPics ${qt_level_pics} ${qt_level_sources}
  DEPENDS MakeLevelPics ${qt_level_sources}
  COMMENT "Writing the diary's pictures"
  VERBATIM)
set(qt_diary_outputs ${qt_level_pics})

set(qt_diary_art_stamp ${CMAKE_BINARY_DIR}/generated/diary/rendered.stamp)
add_custom_command(
  OUTPUT ${qt_diary_art_stamp} ${QT_DATA_FOLDER}/Diary/Diary.AppScreen
  COMMAND MakeDiaryArt ${QT_RSVG_CONVERT} ${CMAKE_BINARY_DIR}/generated/diary/svg ${QT_DATA_FOLDER} ${qt_level_sources}
  COMMAND ${CMAKE_COMMAND} -E touch ${qt_diary_art_stamp}
  DEPENDS MakeDiaryArt ${qt_level_sources}
  COMMENT "Writing the diary's screen and drawing its scenes"
  VERBATIM)
list(APPEND qt_diary_outputs ${qt_diary_art_stamp} ${QT_DATA_FOLDER}/Diary/Diary.AppScreen)
