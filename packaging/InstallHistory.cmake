# Puts the pristine history into the installed bundle. Earlier versions recorded their runs in that
# very file: those runs are set aside under the name the program adopts them from at its next start
# (platform/MutableData), so no install loses them. Runs at install time, often as root.
set(resources "$ENV{DESTDIR}${NULLWELL_INSTALLED_RESOURCES}")
set(history "${resources}/DataBase.db")
set(recorded "${resources}/DataBase.db.recorded")
set(keepHistory FALSE)
if(IS_SYMLINK "${history}")
    file(REMOVE "${history}")
elseif(EXISTS "${history}")
    execute_process(COMMAND "${NULLWELL_SQLITE3_CLI}" -readonly "${history}"
        "SELECT (SELECT count(*) FROM TimeBase) + (SELECT count(*) FROM BaseTable)"
        OUTPUT_VARIABLE rows ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    # Runs, or a file that cannot be read as a history: either way it is not overwritten.
    if(NOT rows STREQUAL "0")
        if(EXISTS "${recorded}" OR IS_SYMLINK "${recorded}")
            set(keepHistory TRUE)
            message(NOTICE "${history} holds runs, and the runs set aside before in ${recorded} have not been "
                "taken over yet: it stays as it is. Start ${NULLWELL_PRODUCT} once, then install again.")
        else()
            file(RENAME "${history}" "${recorded}")
            message(STATUS "Set aside for the history: ${recorded}")
        endif()
    endif()
endif()
if(NOT keepHistory)
    file(INSTALL DESTINATION "${NULLWELL_INSTALLED_RESOURCES}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE
        FILES "${NULLWELL_PRISTINE_DATABASE}")
endif()
