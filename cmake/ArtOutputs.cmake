cmake_minimum_required(VERSION 3.16)
# cmake -DMODE=check|record -DSTAMP=<art stamp> -DDATA=<built data> -DMANIFEST=<file> -P ArtOutputs.cmake
# The art step's stamp says the pictures are drawn; this keeps it honest when
# any picture has gone since. record (after the art step): when the step ran
# since the list was made, list every picture in the built data folder (all
# of them are drawn by the generator). check (before it): when a listed
# picture is missing, remove the stamp, so the step runs again.
if(MODE STREQUAL "record")
  if(EXISTS "${STAMP}" AND (NOT EXISTS "${MANIFEST}" OR "${STAMP}" IS_NEWER_THAN "${MANIFEST}"))
    file(GLOB_RECURSE pictures RELATIVE "${DATA}" "${DATA}/*.png")
    string(REPLACE ";" "\n" lines "${pictures}")
    file(WRITE "${MANIFEST}" "${lines}\n")
  endif()
elseif(MODE STREQUAL "check")
  if(EXISTS "${STAMP}" AND EXISTS "${MANIFEST}")
    file(STRINGS "${MANIFEST}" pictures)
    foreach(f IN LISTS pictures)
      if(NOT EXISTS "${DATA}/${f}")
        message(STATUS "Art missing (${f}): drawing again")
        file(REMOVE "${STAMP}")
        break()
      endif()
    endforeach()
  endif()
endif()
