# Included by CheckInstall.cmake: an install over a bundle whose history holds runs, as earlier
# versions recorded them there, sets those runs aside for the program to take over; it never
# overwrites them with the empty history.
find_program(SQLITE3 sqlite3 REQUIRED)
set(history "${inner}/Contents/Resources/DataBase.db")
set(recorded "${inner}/Contents/Resources/DataBase.db.recorded")

function(record_run database key)
    execute_process(COMMAND "${SQLITE3}" "${database}"
        "INSERT INTO TimeBase VALUES ('${key}'); INSERT INTO BaseTable VALUES ('/home/a/secret', 'HMG Infosec Standard 5', 'Erased', '${key}')"
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot record a run in ${database}")
    endif()
endfunction()

function(runs_in database out)
    execute_process(COMMAND "${SQLITE3}" "${database}" "SELECT group_concat(Time) FROM TimeBase"
        OUTPUT_VARIABLE runs OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${runs}" PARENT_SCOPE)
endfunction()

function(install_again out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${scratch}/home" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "installing again failed (${rc}):\n${output}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

record_run("${history}" "2024-06-01 12-00-00")
install_again(output)
runs_in("${recorded}" setAside)
runs_in("${history}" shipped)
file(SHA256 "${history}" shippedHash)
file(SHA256 "${BUILD_DIR}/pristine/DataBase.db" pristineHash)
if(NOT setAside STREQUAL "2024-06-01 12-00-00" OR NOT shipped STREQUAL "" OR NOT shippedHash STREQUAL pristineHash)
    message(FATAL_ERROR "the recorded run was not set aside ('${setAside}'), or the history installed is not the empty one")
endif()

# Installed again before the program took the first ones over: neither set of runs is lost.
record_run("${history}" "2024-06-02 12-00-00")
install_again(output)
runs_in("${recorded}" setAside)
runs_in("${history}" kept)
if(NOT setAside STREQUAL "2024-06-01 12-00-00" OR NOT kept STREQUAL "2024-06-02 12-00-00")
    message(FATAL_ERROR "an install lost recorded runs: set aside '${setAside}', kept '${kept}'")
endif()
string(REGEX REPLACE "[ \n]+" " " flatOutput "${output}")
if(NOT flatOutput MATCHES "have not been taken over yet")
    message(FATAL_ERROR "an install that kept a history with runs did not say so:\n${output}")
endif()
