# Third-party packages: Debian's packages natively, the mingw sysroot when cross-building,
# vcpkg with MSVC.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Test)
find_package(OpenSSL 3 REQUIRED)
# Debian's libzip CMake package insists on its command-line tools being installed;
# its pkg-config file has no such demand, so the native Linux build uses that.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
else()
  find_package(libzip CONFIG REQUIRED)
endif()

find_package(xlsxwriter CONFIG QUIET)
if(NOT TARGET xlsxwriter::xlsxwriter)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  add_library(xlsxwriter::xlsxwriter ALIAS PkgConfig::XLSXWRITER)
endif()

# The static libxlsxwriter carries an MD5 of its own under OpenSSL's names (MD5_Init,
# MD5_Update, MD5_Final). Linked into one program with the static libcrypto, the two clash,
# or one would silently serve the other's callers with a different context layout. The
# cross build therefore links a copy whose MD5 functions carry names of their own.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  get_target_property(_xlsx_lib xlsxwriter::xlsxwriter IMPORTED_LOCATION)
  find_program(KELMARIN_OBJCOPY NAMES ${CMAKE_OBJCOPY} x86_64-w64-mingw32-objcopy REQUIRED)
  set(_xlsx_own "${CMAKE_BINARY_DIR}/third_party/libxlsxwriter_own_md5.a")
  if(_xlsx_lib AND (NOT EXISTS "${_xlsx_own}" OR "${_xlsx_lib}" IS_NEWER_THAN "${_xlsx_own}"))
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/third_party")
    execute_process(
      COMMAND "${KELMARIN_OBJCOPY}" --redefine-sym MD5_Init=lxw_md5_init --redefine-sym MD5_Update=lxw_md5_update
              --redefine-sym MD5_Final=lxw_md5_final "${_xlsx_lib}" "${_xlsx_own}"
      RESULT_VARIABLE _xlsx_rc)
    if(NOT _xlsx_rc EQUAL 0)
      message(FATAL_ERROR "could not rename the MD5 functions of ${_xlsx_lib}")
    endif()
  endif()
  if(_xlsx_lib)
    set_target_properties(xlsxwriter::xlsxwriter PROPERTIES IMPORTED_LOCATION "${_xlsx_own}")
  endif()
endif()

# nlohmann-json is header-only. The cross build's sysroot does not carry it, so the host's
# headers are copied into the build tree (adding /usr/include itself would pull in glibc).
find_package(nlohmann_json 3.10 CONFIG QUIET)
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_nl_src "")
  foreach(cand /usr/include/nlohmann /usr/local/include/nlohmann)
    if(EXISTS "${cand}/json.hpp" AND NOT _nl_src)
      set(_nl_src "${cand}")
    endif()
  endforeach()
  if(NOT _nl_src)
    message(FATAL_ERROR "nlohmann-json not found (apt-get install nlohmann-json3-dev)")
  endif()
  file(COPY "${_nl_src}" DESTINATION "${CMAKE_BINARY_DIR}/third_party/include")
  add_library(nlohmann_json INTERFACE)
  target_include_directories(nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/third_party/include")
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
endif()

if(KELMARIN_TESTS)
  find_package(GTest CONFIG QUIET)
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
endif()
