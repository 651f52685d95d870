cmake_minimum_required(VERSION 3.16)
# cmake -DSOURCE=<data> -DTARGET=<built data> -DMANIFEST=<file> -P SyncData.cmake
# Copies the hand-written data folder into the built one, and removes from
# the built one what an earlier copy put there that the source no longer has.
# Generated files (pictures, sounds, the font) were never copied, so they stay.
file(GLOB_RECURSE present RELATIVE "${SOURCE}" "${SOURCE}/*")
set(before "")
if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" before)
endif()
foreach(f IN LISTS before)
  if(NOT f IN_LIST present)
    file(REMOVE "${TARGET}/${f}")
  endif()
endforeach()
foreach(f IN LISTS present)
  configure_file("${SOURCE}/${f}" "${TARGET}/${f}" COPYONLY)
endforeach()
string(REPLACE ";" "\n" lines "${present}")
file(WRITE "${MANIFEST}" "${lines}\n")
