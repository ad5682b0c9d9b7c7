# The kit, one static library per layer. Sources are picked up by folder, so a new
# class is one new file pair. A layer links only the layers below it and sees only
# their headers: each layer's include root holds its own package alone, so
# including a higher layer's header fails to compile.
#
#   vesk_runtime              kit/runtime
#   vesk_lime                 kit/lime without its platform and audio backends
#   vesk_lime_<name>          kit/lime/_internal/backend/<name>/ (sdl, headless, openal, ...)
#   vesk_openfl               kit/openfl without its renderer backends
#   vesk_renderer_<name>      kit/openfl/_internal/renderer/<name>/ (gl, software, null)
#   vesk_swf                  kit/swf
#   vesk_kit                  every layer and every backend
#
# Backends register themselves by name from static initialisers, so they are linked
# whole (nothing refers to them by symbol).

set(VESK_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
set(VESK_EMPTY_SOURCE ${VESK_LAYER_ROOT}/empty.cpp)
if(NOT EXISTS ${VESK_EMPTY_SOURCE})
  file(WRITE ${VESK_EMPTY_SOURCE} "// A layer without sources yet.\n")
endif()

# Makes a static library of `sources` (an empty one while there are none) whose
# headers are reached as "<package>/..." through an include root of its own.
function(vesk_layer target package)
  set(sources ${ARGN})
  if(NOT sources)
    set(sources ${VESK_EMPTY_SOURCE})
  endif()
  add_library(${target} STATIC ${sources})
  set(root ${VESK_LAYER_ROOT}/${package})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${package})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/kit/${package} ${root}/${package} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Splits the sources under `folder` into those of its subfolders, by subfolder name
# (into <prefix>_<name>, listed in <prefix>_NAMES), and the rest (<prefix>_REST).
function(vesk_split_by_subfolder sources folder prefix)
  set(rest)
  set(names)
  foreach(source ${${sources}})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${source}" 0 ${length} head)
    if(head STREQUAL "${folder}/")
      string(SUBSTRING "${source}" ${length} -1 tail)
      if(tail MATCHES "^([^/]+)/")
        set(name ${CMAKE_MATCH_1})
        list(APPEND names ${name})
        list(APPEND ${prefix}_${name} ${source})
        continue()
      endif()
    endif()
    list(APPEND rest ${source})
  endforeach()
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    set(${prefix}_${name} ${${prefix}_${name}} PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_REST ${rest} PARENT_SCOPE)
endfunction()

# runtime: dynamic values, readers, log lines, errors.
file(GLOB_RECURSE VESK_RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/runtime/*.cpp)
vesk_layer(vesk_runtime runtime ${VESK_RUNTIME_SOURCES})
# The debug lines name source files relative to the project root.
target_compile_definitions(vesk_runtime PUBLIC VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}/")
target_link_libraries(vesk_runtime PUBLIC Threads::Threads)

# lime: the application core, assets, decoders, and every backend folder apart.
set(VESK_LIME_BACKEND_DIR ${CMAKE_SOURCE_DIR}/kit/lime/_internal/backend)
file(GLOB_RECURSE VESK_LIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/lime/*.cpp)
vesk_split_by_subfolder(VESK_LIME_SOURCES ${VESK_LIME_BACKEND_DIR} VESK_LIME_BACKEND)
vesk_layer(vesk_lime lime ${VESK_LIME_BACKEND_REST})
target_link_libraries(vesk_lime PUBLIC vesk_runtime Threads::Threads ZLIB::ZLIB PkgConfig::LIBDEFLATE
  PkgConfig::SPNG PkgConfig::VORBISFILE)

# What each backend needs beyond the lime core.
set(VESK_LIME_BACKEND_DEPENDS_sdl PkgConfig::SDL2 PkgConfig::EPOXY)
set(VESK_LIME_BACKEND_DEPENDS_openal PkgConfig::OPENAL)
set(VESK_LIME_BACKENDS)
foreach(name ${VESK_LIME_BACKEND_NAMES})
  add_library(vesk_lime_${name} STATIC ${VESK_LIME_BACKEND_${name}})
  target_link_libraries(vesk_lime_${name} PUBLIC vesk_lime ${VESK_LIME_BACKEND_DEPENDS_${name}})
  list(APPEND VESK_LIME_BACKENDS vesk_lime_${name})
endforeach()

# openfl: the display kit, text, media, and the renderer core; each renderer
# backend apart.
set(VESK_RENDERER_DIR ${CMAKE_SOURCE_DIR}/kit/openfl/_internal/renderer)
set(VESK_RENDERER_BACKEND_FOLDERS gl software null)
file(GLOB_RECURSE VESK_OPENFL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/openfl/*.cpp)
vesk_split_by_subfolder(VESK_OPENFL_SOURCES ${VESK_RENDERER_DIR} VESK_RENDERER)
set(VESK_OPENFL_CORE_SOURCES ${VESK_RENDERER_REST})
foreach(name ${VESK_RENDERER_NAMES})
  # Other subfolders of the renderer are helpers of the core, not backends.
  if(NOT name IN_LIST VESK_RENDERER_BACKEND_FOLDERS)
    list(APPEND VESK_OPENFL_CORE_SOURCES ${VESK_RENDERER_${name}})
  endif()
endforeach()
vesk_layer(vesk_openfl openfl ${VESK_OPENFL_CORE_SOURCES})
target_link_libraries(vesk_openfl PUBLIC vesk_lime PkgConfig::CAIRO PkgConfig::PANGOCAIRO PkgConfig::FONTCONFIG
  PkgConfig::HARFBUZZ PkgConfig::FREETYPE)

set(VESK_RENDERER_DEPENDS_gl PkgConfig::EPOXY)
set(VESK_RENDERER_DEPENDS_software PkgConfig::CAIRO)
set(VESK_RENDERERS)
foreach(name ${VESK_RENDERER_NAMES})
  if(name IN_LIST VESK_RENDERER_BACKEND_FOLDERS)
    add_library(vesk_renderer_${name} STATIC ${VESK_RENDERER_${name}})
    target_link_libraries(vesk_renderer_${name} PUBLIC vesk_openfl ${VESK_RENDERER_DEPENDS_${name}})
    list(APPEND VESK_RENDERERS vesk_renderer_${name})
  endif()
endforeach()

# swf: the Animate bundle's library and clips.
file(GLOB_RECURSE VESK_SWF_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/kit/swf/*.cpp)
vesk_layer(vesk_swf swf ${VESK_SWF_SOURCES})
target_link_libraries(vesk_swf PUBLIC vesk_openfl)

# The whole kit with every backend, for the program and the tests.
add_library(vesk_kit INTERFACE)
target_link_libraries(vesk_kit INTERFACE vesk_swf)
foreach(backend ${VESK_LIME_BACKENDS} ${VESK_RENDERERS})
  target_link_libraries(vesk_kit INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${backend}>")
endforeach()
