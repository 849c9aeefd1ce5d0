# Installs the build into a fresh prefix and checks what a desktop needs of it: the programs,
# the manual, a valid menu entry, the icon, and the file type of measured-value files known to
# the MIME database.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/kiv bin/kiv-devsim share/doc/kiv/kiv-manual.pdf share/applications/kiv.desktop
             share/icons/hicolor/scalable/apps/kiv.svg share/mime/packages/kiv.xml
             share/mime/application/x-kiv-measurement.xml)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/kiv.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "kiv.desktop: ${out}")
endif()

# The manual is the one written for operators, with its text searchable.
execute_process(COMMAND pdftotext ${PREFIX}/share/doc/kiv/kiv-manual.pdf -
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT text MATCHES "The characteristic values of the three standards")
  message(FATAL_ERROR "the installed manual does not read as expected")
endif()
message(STATUS "installed and checked in ${PREFIX}")
