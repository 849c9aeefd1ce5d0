cmake_minimum_required(VERSION 3.25)
# Checks that every file under SOURCE_DIR includes only headers of its own layer or of the
# layers below it, and that only the layers meant to see Qt include Qt headers. Run with
#   cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P LayerCheck.cmake
# It names every offending line and fails; on success it touches STAMP.
#
# A layer may use the layers listed for it; the core (platform to acquisition) stays free of Qt so
# that it builds and tests without a display.
set(allowed_platform platform)
set(allowed_base platform base)
set(allowed_values ${allowed_base} values)
set(allowed_settings ${allowed_values} settings)
set(allowed_templates ${allowed_settings} templates)
set(allowed_charts ${allowed_templates} charts)
set(allowed_data ${allowed_charts} data)
set(allowed_records ${allowed_data} records)
set(allowed_report ${allowed_records} report)
set(allowed_acquisition ${allowed_records} acquisition)
set(allowed_controls ${allowed_report} controls)
set(allowed_cli ${allowed_report} acquisition cli)
set(allowed_app ${allowed_report} acquisition cli controls app)
# Layers that may see Qt and the Qt implementations of the platform interfaces.
set(qt_layers cli app controls)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "LayerCheck: SOURCE_DIR not given")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp
     ${SOURCE_DIR}/*.inc)
set(violations "")
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" layer "${file}")
    if(NOT DEFINED allowed_${layer})
        string(APPEND violations "${file}: the folder ${layer} is no layer of the architecture\n")
        continue()
    endif()
    # The platform's Qt implementations see Qt; its interfaces and fakes do not.
    set(sees_qt FALSE)
    if(layer IN_LIST qt_layers OR file MATCHES "^platform/qt/")
        set(sees_qt TRUE)
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
            set(header "${CMAKE_MATCH_1}")
            if(NOT header MATCHES "^[a-z]+/")
                string(APPEND violations
                       "${file}: ${line} — spell includes of the program as \"layer/header.h\"\n")
                continue()
            endif()
            string(REGEX MATCH "^[a-z]+" used "${header}")
            if(NOT used IN_LIST allowed_${layer})
                string(APPEND violations "${file}: ${line} — ${layer} may not use ${used}\n")
            elseif(header MATCHES "^platform/qt/" AND NOT sees_qt)
                string(APPEND violations
                       "${file}: ${line} — ${layer} uses the platform interfaces, not Qt\n")
            elseif(header MATCHES "^platform/fake/" AND NOT file MATCHES "^platform/fake/")
                string(APPEND violations "${file}: ${line} — the fakes are for the tests\n")
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)" AND NOT sees_qt)
            string(APPEND violations "${file}: ${line} — ${layer} may not see Qt\n")
        endif()
    endforeach()
endforeach()

if(violations)
    # Printed unwrapped, one offending line each, so that an editor can jump to them.
    message(NOTICE "${violations}")
    message(FATAL_ERROR "Layer rule broken (platform < base < values < settings < templates "
                        "< charts < data < records < report < cli, app; records < acquisition "
                        "< cli, app)")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
