# Makes the Debian package from the build tree: cmake -DBUILD=DIR -DSTAGE=DIR -DOUT=FILE.deb
# -DVERSION=V -DARCH=A -DDEBIAN=DIR -DSTRIP=strip -P makedeb.cmake. STAGE is emptied and filled; OUT appears only
# once whole.
cmake_minimum_required(VERSION 3.25)
foreach(name BUILD STAGE OUT VERSION ARCH DEBIAN STRIP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "makedeb: -D${name}= is missing")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "makedeb: ${command} failed (${status}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The changelog's newest entry is this version: a new version without an entry is caught here.
run(dpkg-parsechangelog -l ${DEBIAN}/changelog -SVersion)
string(STRIP "${run_output}" logged)
if(NOT logged STREQUAL VERSION)
  message(FATAL_ERROR "makedeb: packaging/debian/changelog's newest entry is ${logged}, the project is ${VERSION}")
endif()
# Every file's time and the archive's are that entry's, so that the same sources make the same package.
run(dpkg-parsechangelog -l ${DEBIAN}/changelog -STimestamp)
string(STRIP "${run_output}" epoch)

file(REMOVE_RECURSE ${STAGE})
run(${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr)
# Every ELF file (the programs, and any module they load) without its symbols, debug information
# and the compiler's notes, as dh_strip leaves them; a shared object keeps what loading it needs.
file(GLOB_RECURSE staged ${STAGE}/*)
set(elves)
set(programs)
foreach(file IN LISTS staged)
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  list(APPEND elves ${file})
  if(file MATCHES "\\.so(\\.[0-9.]+)?$")
    run(${STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note ${file})
  else()
    run(${STRIP} --remove-section=.comment --remove-section=.note ${file})
    list(APPEND programs ${file})
  endif()
endforeach()

# Debian's places: manual pages compressed, the copyright, the changelog (a native package's, as we
# make it ourselves) and what a Debian user is told under doc/floxa.
set(doc ${STAGE}/usr/share/doc/floxa)
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${DEBIAN}/copyright ${doc}/copyright)
file(COPY_FILE ${DEBIAN}/changelog ${doc}/changelog)
file(COPY_FILE ${DEBIAN}/README.Debian ${doc}/README.Debian)
file(GLOB pages ${STAGE}/usr/share/man/man*/*)
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
  run(gzip -9nf ${file})
endforeach()

# Modes as Debian has them, whatever the umask: programs 0755, other files (modules too) 0644,
# folders 0755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${STAGE}/*)
set(files)
set(kib 0)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${entry})
    file(CHMOD ${entry} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    math(EXPR kib "${kib} + 1")
    continue()
  endif()
  file(RELATIVE_PATH relative ${STAGE} ${entry})
  if(entry IN_LIST programs)
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
         WORLD_EXECUTE)
  else()
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(SIZE ${entry} size)
  math(EXPR kib "${kib} + (${size} + 1023) / 1024")
  list(APPEND files ${relative})
endforeach()
list(SORT files)

# The libraries' packages, read from the programs and modules by Debian's own tool, which wants a
# source package's control file to run in.
set(work ${STAGE}.shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "Source: floxa\n\nPackage: floxa\nArchitecture: any\n")
list(TRANSFORM elves PREPEND -e OUTPUT_VARIABLE shlibdeps_args)
execute_process(COMMAND dpkg-shlibdeps -O ${shlibdeps_args} WORKING_DIRECTORY ${work} RESULT_VARIABLE status
                OUTPUT_VARIABLE substvars ERROR_VARIABLE err)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "makedeb: dpkg-shlibdeps failed (${status}):\n${err}")
endif()
set(depends ${CMAKE_MATCH_1})

set(md5sums "")
foreach(file IN LISTS files)
  file(MD5 ${STAGE}/${file} sum)
  string(APPEND md5sums "${sum}  ${file}\n")
endforeach()
file(MAKE_DIRECTORY ${STAGE}/DEBIAN)
file(WRITE ${STAGE}/DEBIAN/md5sums "${md5sums}")
file(WRITE ${STAGE}/DEBIAN/control "\
Package: floxa
Version: ${VERSION}
Architecture: ${ARCH}
Maintainer: FLOXA maintainers <maintainers@users.noreply.c-seed-0447cba9.example>
Installed-Size: ${kib}
Depends: ${depends}
Suggests: ffmpeg, xscreensaver
Section: graphics
Priority: optional
Description: looping 16-colour pixel-art animations with sound
 FLOXA animation files (.flx) hold small pixel-art animations of 16 colours
 with up to three sound clips: one at the start, one looped while the
 animation plays, one at the end.
 .
 This package holds flxtool, which inspects, checks, makes (from PNG frames,
 an animated GIF or a sprite sheet) and exports (GIF, video, a web page)
 animation files and plays them in a window; floxa-troupe, a hack for
 XScreenSaver that scatters dancing figures of one animation over the screen;
 and a demo animation. .flx files open in flxtool play from the file manager.
")
foreach(file control md5sums)
  file(CHMOD ${STAGE}/DEBIAN/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(CHMOD ${STAGE}/DEBIAN DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    dpkg-deb --root-owner-group -Zxz --build ${STAGE} ${OUT}.part)
file(RENAME ${OUT}.part ${OUT})
