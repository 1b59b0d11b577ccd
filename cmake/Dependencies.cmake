# Every outside library, found once and offered as an imported target.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenGL REQUIRED COMPONENTS EGL OpenGL)
find_package(PkgConfig REQUIRED)

pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
add_library(fjt::vorbis INTERFACE IMPORTED)
# pkg-config leaves the codec libraries out of vorbisfile's link line.
target_link_libraries(fjt::vorbis INTERFACE PkgConfig::VORBIS vorbis ogg)

pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec ogg)
add_library(fjt::theora INTERFACE IMPORTED)
target_link_libraries(fjt::theora INTERFACE PkgConfig::THEORA)

# Debian's CMake config for Bullet is broken; pkg-config is not.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(fjt::bullet INTERFACE IMPORTED)
target_link_libraries(fjt::bullet INTERFACE PkgConfig::BULLET)

find_path(MBEDTLS_INCLUDE_DIR mbedtls/ctr_drbg.h REQUIRED)
find_library(MBEDTLS_LIBRARY mbedtls REQUIRED)
find_library(MBEDX509_LIBRARY mbedx509 REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
add_library(fjt::mbedtls INTERFACE IMPORTED)
target_include_directories(fjt::mbedtls INTERFACE ${MBEDTLS_INCLUDE_DIR})
target_link_libraries(fjt::mbedtls INTERFACE ${MBEDTLS_LIBRARY} ${MBEDX509_LIBRARY} ${MBEDCRYPTO_LIBRARY})

find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

if(FJT_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(FJT_BENCH)
  find_package(benchmark REQUIRED)
endif()
