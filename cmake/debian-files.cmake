# SPDX-License-Identifier: MIT
# Run by each package's install when CPack makes the Debian packages (HB_DEBIAN_PACKAGE):
# the copyright and changelog every package carries in usr/share/doc/<package>, and no
# RPATH in its binaries, whose libraries lie in the system's own folders there.
# HB_DEB_NAME: the package; HB_DEB_FILES: the folder with copyright and changelog.
if(NOT HB_DEBIAN_PACKAGE)
  return()
endif()
set(hb_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(GLOB_RECURSE hb_files LIST_DIRECTORIES false "${hb_root}/*")
foreach(f IN LISTS hb_files)
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    file(RPATH_REMOVE FILE "${f}")
  endif()
endforeach()

set(hb_doc "${hb_root}/share/doc/${HB_DEB_NAME}")
file(MAKE_DIRECTORY "${hb_doc}")
file(COPY_FILE "${HB_DEB_FILES}/copyright" "${hb_doc}/copyright")
file(COPY_FILE "${HB_DEB_FILES}/changelog" "${hb_doc}/changelog")
# gzip -9n: no name or time in the header, so the same changelog packs the same.
execute_process(COMMAND gzip -9nf "${hb_doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${hb_doc}/changelog")
endif()
