# Checks that a layer's library sees the layers beneath it and none above it: with the library's own
# include directories, a header of each layer it may use compiles, and a header of each other layer is
# not found. Run by the test command (layers.*):
#
#   cmake -DLAYER=game -DINCLUDES="dir|dir|..." -DCOMPILER=c++ -DSOURCE_DIR=... -DWORK=folder
#         -P check_layer_includes.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# One header of each layer, standing on its own.
set(header_platform platform/platform_files.h)
set(header_engine engine/core/kex_main.h)
set(header_net net/net_link.h)
set(header_game game/app_game_main.h)
set(header_app app/app_main.h)

string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only -DKAROM_VERSION="check")
foreach(directory ${includes})
  list(APPEND flags -I${directory})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(faults)
foreach(layer ${KAROM_LAYERS})
  set(probe ${WORK}/${LAYER}_includes_${layer}.cpp)
  file(WRITE ${probe} "#include \"${header_${layer}}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe} RESULT_VARIABLE result ERROR_VARIABLE errors
    WORKING_DIRECTORY ${WORK})
  if(layer IN_LIST KAROM_${LAYER}_SEES)
    if(NOT result EQUAL 0)
      list(APPEND faults "${LAYER} cannot include ${header_${layer}}:\n${errors}")
    endif()
  elseif(result EQUAL 0 OR NOT errors MATCHES "${header_${layer}}: No such file")
    list(APPEND faults "${LAYER} reaches ${header_${layer}}, which lies above or beside it")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${LAYER} sees ${KAROM_${LAYER}_SEES} and nothing else")
