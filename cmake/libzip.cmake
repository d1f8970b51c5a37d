# libzip, the ZIP library of GEDZIP, as the target KH::libzip. Natively it is
# Debian's libzip-dev. Debian has no libzip for MinGW, so the Windows build
# compiles Debian's own source of the same version (checked against the
# hash in Debian's .dsc) with the MinGW toolchain over libz-mingw-w64; the
# tarball is kept under build/downloads, the library under the build tree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KH_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
  add_library(KH::libzip ALIAS PkgConfig::KH_LIBZIP)
  return()
endif()

include(ExternalProject)
set(KH_LIBZIP_VERSION 1.7.3)
set(KH_LIBZIP_SHA256 a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132)
set(KH_LIBZIP_PREFIX ${CMAKE_BINARY_DIR}/libzip-${KH_LIBZIP_VERSION})
set(KH_MINGW_ZLIB ${CMAKE_FIND_ROOT_PATH}/lib/libz.a)
if(NOT EXISTS ${KH_MINGW_ZLIB})
  message(FATAL_ERROR "${KH_MINGW_ZLIB} is missing: install libz-mingw-w64-dev (scripts/deps.sh)")
endif()
ExternalProject_Add(kh_libzip_build
  URL https://deb.debian.org/debian/pool/main/libz/libzip/libzip_${KH_LIBZIP_VERSION}.orig.tar.xz
  URL_HASH SHA256=${KH_LIBZIP_SHA256}
  DOWNLOAD_DIR ${CMAKE_SOURCE_DIR}/build/downloads
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE
  PREFIX ${KH_LIBZIP_PREFIX}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DBUILD_SHARED_LIBS=OFF
    -DZLIB_LIBRARY=${KH_MINGW_ZLIB}
    -DZLIB_INCLUDE_DIR=${CMAKE_FIND_ROOT_PATH}/include
    # Only deflate and stored entries; no encryption (no crypto library).
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  BUILD_BYPRODUCTS <INSTALL_DIR>/lib/libzip.a
  LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE LOG_OUTPUT_ON_FAILURE TRUE)
ExternalProject_Get_Property(kh_libzip_build INSTALL_DIR)
file(MAKE_DIRECTORY ${INSTALL_DIR}/include)
add_library(KH::libzip STATIC IMPORTED GLOBAL)
set_target_properties(KH::libzip PROPERTIES
  IMPORTED_LOCATION ${INSTALL_DIR}/lib/libzip.a
  INTERFACE_INCLUDE_DIRECTORIES ${INSTALL_DIR}/include
  # zip.h declares its functions as DLL imports unless told otherwise.
  INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
  INTERFACE_LINK_LIBRARIES "${KH_MINGW_ZLIB};advapi32")
add_dependencies(KH::libzip kh_libzip_build)
