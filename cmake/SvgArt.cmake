# Pictures drawn as SVG under data/ (the board's templates aside, which MakeBoardArt fills in):
# each "<folder>/<name>.svg" is rendered to "<folder>/<name>.png" of the data folder at its own
# size, with the shipped fonts for any text.
file(GLOB_RECURSE qt_svg_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data/*.svg)
list(FILTER qt_svg_sources EXCLUDE REGEX "^MainGame/BoardArt/")
set(qt_svg_outputs "")
foreach(svg IN LISTS qt_svg_sources)
  string(REGEX REPLACE "\\.svg$" ".png" png ${svg})
  get_filename_component(png_dir ${QT_DATA_FOLDER}/${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${QT_DATA_FOLDER}/${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${QT_RSVG_CONVERT} ${CMAKE_SOURCE_DIR}/data/${svg} -o ${QT_DATA_FOLDER}/${png}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/${svg}
    COMMENT "Rendering ${png}"
    VERBATIM)
  list(APPEND qt_svg_outputs ${QT_DATA_FOLDER}/${png})
endforeach()
