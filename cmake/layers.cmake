# The layers, one static library each, and what each may include. Layers only look down:
#
#   platform  <  engine  <  game  <  app        platform  <  net  <  game
#
# A layer's sources see the sources through a folder of links of their own (<build>/layers/<layer>) that
# holds the layer's folder and the folders of the layers beneath it, and nothing else: an include that runs
# upward ("app/..." from game/, "game/..." from engine/) finds no file and does not compile. Only platform/
# sees SDL2, libsndfile, libjpeg, libpng and zlib, and only net/ sees ENet; the libraries beneath a layer are
# linked, not shown.
#
#   karom_add_layers(PREFIX <prefix> SOURCE_DIR <dir> VERSION <version>)
#
# makes <prefix>_platform, <prefix>_engine, <prefix>_net, <prefix>_game and <prefix>_app (app/main.cpp
# left out: the programs add it). KAROM_VERSION, the version the game shows and gives in the online
# handshake, is the game library's.

set(KAROM_LAYERS platform engine net game app)
# Each layer with the folders it sees (its own last) and the libraries beneath it.
set(KAROM_platform_SEES platform)
set(KAROM_engine_SEES platform engine)
set(KAROM_net_SEES platform net)  # platform: the sockets' settings ENet offers no call for
set(KAROM_game_SEES platform engine net game)
set(KAROM_app_SEES platform engine net game app)
set(KAROM_engine_LINKS platform)
set(KAROM_net_LINKS platform)
set(KAROM_game_LINKS engine net)
set(KAROM_app_LINKS game)

# A folder of links to the named source folders, and to nothing else: the include root of a layer.
function(karom_include_view view source_dir)
  file(MAKE_DIRECTORY ${view})
  file(GLOB links LIST_DIRECTORIES true RELATIVE ${view} ${view}/*)
  foreach(link ${links})
    if(NOT link IN_LIST ARGN)
      file(REMOVE ${view}/${link})
    endif()
  endforeach()
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${source_dir}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(karom_add_layers)
  cmake_parse_arguments(ARG "" "PREFIX;SOURCE_DIR;VERSION" "" ${ARGN})
  set(views ${CMAKE_BINARY_DIR}/layers)
  foreach(layer ${KAROM_LAYERS})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/${layer}/*.cpp)
    list(REMOVE_ITEM sources ${ARG_SOURCE_DIR}/app/main.cpp)
    # Where the operating systems differ, platform/ has a file_posix.cpp and a file_windows.cpp.
    if(WIN32)
      list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
    else()
      list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
    endif()
    set(target ${ARG_PREFIX}_${layer})
    add_library(${target} STATIC ${sources})
    karom_include_view(${views}/${layer} ${ARG_SOURCE_DIR} ${KAROM_${layer}_SEES})
    target_include_directories(${target} PUBLIC ${views}/${layer})
    foreach(lower ${KAROM_${layer}_LINKS})
      target_link_libraries(${target} PUBLIC ${ARG_PREFIX}_${lower})
    endforeach()
  endforeach()

  target_link_libraries(${ARG_PREFIX}_platform PRIVATE PkgConfig::SDL2 PkgConfig::SNDFILE JPEG::JPEG PNG::PNG
    ZLIB::ZLIB OpenGL::GL)
  if(WIN32)
    # The machine's own addresses (platform_addresses_windows.cpp).
    target_link_libraries(${ARG_PREFIX}_platform PRIVATE iphlpapi ws2_32)
  endif()
  target_link_libraries(${ARG_PREFIX}_engine PUBLIC OpenGL::GL OpenGL::GLU)
  target_link_libraries(${ARG_PREFIX}_net PRIVATE PkgConfig::ENET)
  target_compile_definitions(${ARG_PREFIX}_game PUBLIC KAROM_VERSION="${ARG_VERSION}")
endfunction()
