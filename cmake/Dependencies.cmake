# Every library comes from a Debian package installed by scripts/install-deps.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

add_library(qt_deps INTERFACE)
target_link_libraries(qt_deps INTERFACE
  PkgConfig::SDL2 PkgConfig::MINIZIP PkgConfig::VORBIS PkgConfig::FREETYPE
  PkgConfig::LUA PkgConfig::LIBXML2 PNG::PNG JPEG::JPEG ZLIB::ZLIB)
