cmake_minimum_required(VERSION 3.25)
# Fails when a file of the program differs from the repository's .clang-format. Run with
#   cmake -DCLANG_FORMAT=<program> -DFILE_LIST=<file, one path a line> [-DSTAMP=<file>]
#         -P FormatCheck.cmake
# The fix is `clang-format -i` on the files it names.
file(STRINGS ${FILE_LIST} FILES)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${FILES}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${errors}")
    set(names "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" name "${line}")
        list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names "\n  " listed)
    message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${listed}\n${errors}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
