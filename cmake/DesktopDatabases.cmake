# After an install into a real prefix, the desktop's caches learn the new MIME types and the desktop entry. A staged
# install (DESTDIR, as packagers do) leaves that to the package's own triggers.
install(CODE "set(TANDREL_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(share "${CMAKE_INSTALL_PREFIX}/${TANDREL_INSTALL_DATADIR}")
    foreach(update
        "update-mime-database;${share}/mime"
        "update-desktop-database;-q;${share}/applications")
      list(GET update 0 program)
      find_program(found_${program} ${program})
      if(found_${program})
        list(SUBLIST update 1 -1 arguments)
        list(JOIN arguments " " shown)
        message(STATUS "Updating: ${program} ${shown}")
        execute_process(COMMAND ${found_${program}} ${arguments} RESULT_VARIABLE result OUTPUT_QUIET)
        if(NOT result EQUAL 0)
          message(WARNING "${program} failed (${result})")
        endif()
      endif()
    endforeach()
  endif()
]])
