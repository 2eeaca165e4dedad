# Helpers that keep every folder one static library with globbed sources, so that adding
# a file never means editing a CMakeLists.txt.

function(kelmarin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  endif()
endfunction()

# A library sees the headers of the libraries it links and of no others: its include root
# holds only a link to its own folder (src/ui/look appears there as ui/look), and linking
# hands the roots on. An include of a library that is not linked then fails to compile.
# Where the build host cannot make symbolic links, every library sees all of src/.
function(kelmarin_include_root target dir)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/${dir}")
  set(root "${PROJECT_BINARY_DIR}/include_roots/${target}")
  set(link "${root}/${rel}")
  set(failed 0)
  set(target_dir "")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" target_dir)
  endif()
  if(NOT target_dir STREQUAL "${PROJECT_SOURCE_DIR}/${dir}")  # none yet, or from another checkout
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(REMOVE "${link}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${dir}" "${link}" RESULT failed SYMBOLIC)
  endif()
  if(failed)
    message(STATUS "${target}: no symbolic link possible (${failed}); the layering is not checked")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# kelmarin_library(NAME DIR [USES library...] [QT module...] [LIBS target...]): the folder's
# sources as the static library kelmarin_NAME, linked to the Kelmarin libraries it USES, the
# Qt modules and the other targets it needs, and to nothing else.
function(kelmarin_library name dir)
  cmake_parse_arguments(arg "" "" "USES;QT;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
  add_library(kelmarin_${name} STATIC ${srcs} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  kelmarin_include_root(kelmarin_${name} ${dir})
  list(TRANSFORM arg_USES PREPEND kelmarin_)
  list(TRANSFORM arg_QT PREPEND Qt6::)
  target_link_libraries(kelmarin_${name} PUBLIC ${arg_USES} ${arg_QT} ${arg_LIBS})
  target_compile_definitions(kelmarin_${name} PUBLIC KELMARIN_VERSION="${PROJECT_VERSION}")
  kelmarin_warnings(kelmarin_${name})
endfunction()

# The platform layer: portable sources, then either the Win32 implementation or the
# stand-in for other systems; the test doubles are a library of their own.
function(kelmarin_platform_library)
  set(dir "${PROJECT_SOURCE_DIR}/src/platform")
  file(GLOB common CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(WIN32)
    file(GLOB impl CONFIGURE_DEPENDS "${dir}/win32/*.cpp" "${dir}/win32/*.h")
  else()
    file(GLOB impl CONFIGURE_DEPENDS "${dir}/stub/*.cpp" "${dir}/stub/*.h")
  endif()
  add_library(kelmarin_platform STATIC ${common} ${impl} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  kelmarin_include_root(kelmarin_platform src/platform)
  target_link_libraries(kelmarin_platform PUBLIC Qt6::Core)
  target_compile_definitions(kelmarin_platform PUBLIC KELMARIN_VERSION="${PROJECT_VERSION}")
  if(NOT WIN32)
    target_link_libraries(kelmarin_platform PRIVATE Qt6::Gui)  # the stand-in shell opens through Qt
  endif()
  if(WIN32)
    target_link_libraries(kelmarin_platform PUBLIC user32 kernel32 advapi32 shell32 shcore ole32
                          dwmapi bcrypt ws2_32 uxtheme)
    target_compile_definitions(kelmarin_platform PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
    # Every header of the layer after the system's own: none of ours may take a name that
    # <windows.h> defines as a macro, so that a Win32 file may include it in any order.
    file(GLOB own_headers CONFIGURE_DEPENDS "${dir}/*.h" "${dir}/win32/*.h" "${dir}/fake/*.h")
    set(text "#include <windows.h>\n")
    foreach(h ${own_headers})
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${h}")
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/windows_header_first.cpp" CONTENT "${text}" @ONLY)
    target_sources(kelmarin_platform PRIVATE "${CMAKE_BINARY_DIR}/generated/windows_header_first.cpp")
  endif()
  kelmarin_warnings(kelmarin_platform)

  file(GLOB fake CONFIGURE_DEPENDS "${dir}/fake/*.cpp" "${dir}/fake/*.h")
  add_library(kelmarin_platform_fake STATIC ${fake} "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_link_libraries(kelmarin_platform_fake PUBLIC kelmarin_platform)
  kelmarin_warnings(kelmarin_platform_fake)
endfunction()

# Texts, help and images are compiled into the program as Qt resources.
function(kelmarin_resources target)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/resources"
       "${PROJECT_SOURCE_DIR}/resources/i18n/*" "${PROJECT_SOURCE_DIR}/resources/help/*"
       "${PROJECT_SOURCE_DIR}/resources/images/*" "${PROJECT_SOURCE_DIR}/resources/sample/*")
  set(abs "")
  foreach(f ${files})
    set_source_files_properties("${PROJECT_SOURCE_DIR}/resources/${f}" PROPERTIES QT_RESOURCE_ALIAS "${f}")
    list(APPEND abs "${PROJECT_SOURCE_DIR}/resources/${f}")
  endforeach()
  qt_add_resources(${target} kelmarin_resources PREFIX "/" FILES ${abs})
endfunction()

# A Windows program: strip symbols of the large static Qt link in release builds.
function(kelmarin_windows_exe target)
  if(WIN32 AND MINGW)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
  endif()
endfunction()
