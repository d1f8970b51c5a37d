# libzip, the ZIP library of GEDZIP, as the static library KH::libzip, built
# from Debian's own source of the version Debian 12 ships (checked against the
# hash in Debian's .dsc); the tarball is kept under build/downloads, the
# library under the build tree. Windows: Debian has no libzip for MinGW, so it
# is compiled with the MinGW toolchain over libz-mingw-w64. Natively it is
# compiled over the system's static zlib and bzip2 rather than linked as
# Debian's libzip.so: that one pulls in libcrypto, whose loading alone cost
# every run of kinhaven-cli some milliseconds, for encryption that the
# program refuses anyway.
include(ExternalProject)
set(KH_LIBZIP_VERSION 1.7.3)
set(KH_LIBZIP_SHA256 a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132)
set(KH_LIBZIP_PREFIX ${CMAKE_BINARY_DIR}/libzip-${KH_LIBZIP_VERSION})
if(CMAKE_CROSSCOMPILING)
  set(KH_ZIP_ZLIB ${CMAKE_FIND_ROOT_PATH}/lib/libz.a)
  set(KH_ZIP_ZLIB_INCLUDE ${CMAKE_FIND_ROOT_PATH}/include)
  if(NOT EXISTS ${KH_ZIP_ZLIB})
    message(FATAL_ERROR "${KH_ZIP_ZLIB} is missing: install libz-mingw-w64-dev (scripts/deps.sh)")
  endif()
  set(KH_ZIP_PLATFORM_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DENABLE_BZIP2=OFF)
  set(KH_ZIP_LINK "${KH_ZIP_ZLIB};advapi32")
else()
  find_library(KH_ZIP_ZLIB NAMES libz.a REQUIRED)
  find_library(KH_ZIP_BZIP2 NAMES libbz2.a REQUIRED)
  find_path(KH_ZIP_ZLIB_INCLUDE zlib.h REQUIRED)
  find_path(KH_ZIP_BZIP2_INCLUDE bzlib.h REQUIRED)
  # bzip2 entries are read as Debian's libzip reads them.
  set(KH_ZIP_PLATFORM_ARGS -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DENABLE_BZIP2=ON
      -DBZIP2_LIBRARY=${KH_ZIP_BZIP2} -DBZIP2_INCLUDE_DIR=${KH_ZIP_BZIP2_INCLUDE})
  set(KH_ZIP_LINK "${KH_ZIP_BZIP2};${KH_ZIP_ZLIB}")
endif()
ExternalProject_Add(kh_libzip_build
  URL https://deb.debian.org/debian/pool/main/libz/libzip/libzip_${KH_LIBZIP_VERSION}.orig.tar.xz
  URL_HASH SHA256=${KH_LIBZIP_SHA256}
  DOWNLOAD_DIR ${CMAKE_SOURCE_DIR}/build/downloads
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE
  PREFIX ${KH_LIBZIP_PREFIX}
  CMAKE_ARGS
    ${KH_ZIP_PLATFORM_ARGS}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DBUILD_SHARED_LIBS=OFF
    -DZLIB_LIBRARY=${KH_ZIP_ZLIB}
    -DZLIB_INCLUDE_DIR=${KH_ZIP_ZLIB_INCLUDE}
    # Deflate and stored entries (and bzip2 natively); no encryption (no
    # crypto library).
    -DENABLE_LZMA=OFF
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
  INTERFACE_LINK_LIBRARIES "${KH_ZIP_LINK}")
add_dependencies(KH::libzip kh_libzip_build)
