# cmake -DFROM=<Linux run folder> -DTO=<Windows run folder> -P copy_generated_data.cmake
# Copies the data the asset generator wrote into a Linux run folder (every folder but data/, which holds
# what the game itself writes) and the program's icon, so that the Windows build ships the very same pictures and sounds.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${FROM} ${FROM}/*)
foreach(entry ${entries})
  if(IS_DIRECTORY ${FROM}/${entry} AND NOT entry STREQUAL "data")
    file(COPY ${FROM}/${entry} DESTINATION ${TO})
  elseif(entry MATCHES "\\.ico$")
    file(COPY ${FROM}/${entry} DESTINATION ${TO})
  endif()
endforeach()
