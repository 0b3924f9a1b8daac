# Libraries the layers link against, all from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
# The window's real size under a GLX context on X11, which SDL does not always know.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp)
if(ASHVALE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ASHVALE_BENCH)
  find_package(benchmark REQUIRED)
endif()

set(ASHVALE_ENGINE_LIBS PkgConfig::TINYXML2 PkgConfig::MINIZIP PkgConfig::SDL2 PkgConfig::GLESV2
    PkgConfig::EGL PkgConfig::X11 ZLIB::ZLIB Threads::Threads)
list(APPEND ASHVALE_ENGINE_LIBS PkgConfig::LIBPNG PkgConfig::LIBJPEG PkgConfig::LIBWEBP)
# Text rendering: FreeType draws the glyphs, fontconfig finds the installed fonts.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
list(APPEND ASHVALE_ENGINE_LIBS PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
# Script host: Lua 5.1 and tolua++ (no pkg-config file for tolua++).
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
find_path(TOLUAPP_INCLUDE_DIR tolua++.h REQUIRED)
find_library(TOLUAPP_LIBRARY NAMES tolua++5.1 REQUIRED)
add_library(ToluaPP::ToluaPP STATIC IMPORTED)
set_target_properties(ToluaPP::ToluaPP PROPERTIES IMPORTED_LOCATION ${TOLUAPP_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${TOLUAPP_INCLUDE_DIR}" INTERFACE_LINK_LIBRARIES PkgConfig::LUA51)
list(APPEND ASHVALE_ENGINE_LIBS ToluaPP::ToluaPP PkgConfig::LUA51)
# JSON text into engine dictionaries (framework extensions).
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
# Drawing of the generated sprite sheets (tools).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
# Sound: OpenAL Soft plays, stb_vorbis decodes the Ogg Vorbis files.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
set(ASHVALE_FRAMEWORK_LIBS PkgConfig::OPENAL PkgConfig::STB)
# The sound generator encodes with libvorbis.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
# HTTP: the framework's requests run through libcurl on its worker thread.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
list(APPEND ASHVALE_ENGINE_LIBS PkgConfig::LIBCURL)
# Checksums of downloaded content (the more-games archive's MD5): OpenSSL's libcrypto.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
list(APPEND ASHVALE_FRAMEWORK_LIBS PkgConfig::LIBCRYPTO)
