# Included by CheckInstall.cmake with the installed tree at ${prefix}: the manual page and the
# metainfo are there and valid, and every place that shows a version shows the build's, which the
# Debian package's changelog names as well.
find_program(XMLLINT xmllint REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)

set(manual "${prefix}/share/man/man1/${LAUNCHER}.1")
set(metainfo "${prefix}/share/metainfo/example.ostrivan.nullwell.metainfo.xml")
foreach(path "${manual}" "${metainfo}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "missing after install: ${path}")
    endif()
endforeach()

function(xpath_value file xpath expected)
    execute_process(COMMAND "${XMLLINT}" --nonet --xpath "string(${xpath})" "${file}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR NOT value STREQUAL expected)
        message(FATAL_ERROR "${xpath} in ${file}: expected '${expected}', found '${value}'")
    endif()
endfunction()

# One version everywhere.
execute_process(COMMAND "${inner}/Contents/Resources/srm" --version RESULT_VARIABLE rc OUTPUT_VARIABLE srmVersion)
if(NOT rc EQUAL 0 OR NOT srmVersion STREQUAL "srm (${PRODUCT}) ${VERSION}\n")
    message(FATAL_ERROR "srm --version answered (${rc}) '${srmVersion}', not version ${VERSION}")
endif()
file(STRINGS "${manual}" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"${PRODUCT} ${VERSION}\"")
    message(FATAL_ERROR "the manual page's title names another version: ${title}")
endif()
xpath_value("${metainfo}" "/component/releases/release[1]/@version" "${VERSION}")
file(STRINGS "${SOURCE_DIR}/debian/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^ostrivan-nullwell \\(${VERSION}\\) ")
    message(FATAL_ERROR "debian/changelog's newest entry is not version ${VERSION}: ${newest}")
endif()

# The metainfo: valid for software centres, and it names the installed desktop entry and command.
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate refuses ${metainfo}:\n${out}")
endif()
xpath_value("${metainfo}" "/component/launchable[@type='desktop-id']" "${LAUNCHER}.desktop")
xpath_value("${metainfo}" "/component/provides/binary" "${LAUNCHER}")
xpath_value("${metainfo}" "count(/component/screenshots/screenshot/caption)" "1")
if(NOT EXISTS "${prefix}/share/applications/${LAUNCHER}.desktop")
    message(FATAL_ERROR "the metainfo names a desktop entry the install does not have")
endif()

# The manual page documents the launcher's options and the tool, and every method the program
# offers under the name and the tool options it uses (roff writes a hyphen as "\-").
file(READ "${manual}" manualText)
string(REPLACE "\\-" "-" manualText "${manualText}")
# The rows of the method table: {passes, letter, patterns, "flags", "name"}.
set(row "^ *\\{[0-9]+, '[^']*', [A-Za-z]+, \"(-f[A-Za-z]+)\", \"([^\"]+)\"\\},")
file(STRINGS "${SOURCE_DIR}/base/EraseMethods.h" methods REGEX "${row}")
list(LENGTH methods methodCount)
if(methodCount LESS 4)
    message(FATAL_ERROR "expected every method of base/EraseMethods.h, read ${methodCount}")
endif()
foreach(method IN LISTS methods)
    string(REGEX REPLACE "${row}.*" "\\1;\\2" parts "${method}")
    list(GET parts 0 flags)
    list(GET parts 1 name)
    string(FIND "${manualText}" "${name}" nameAt)
    string(FIND "${manualText}" "${flags}" flagsAt)
    if(nameAt LESS 0 OR flagsAt LESS 0)
        message(FATAL_ERROR "the manual page does not describe the method ${name} (${flags})")
    endif()
endforeach()
foreach(documented "--help" "--version" ".SH THE OVERWRITE TOOL" "${DATA_DIR}/DataBase.db")
    string(FIND "${manualText}" "${documented}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the manual page does not document ${documented}")
    endif()
endforeach()

# What the program rewrites lives outside the installation, in the folder it names; a staged install
# for /usr, as a package makes, holds nothing else and nothing that the program writes.
file(STRINGS "${inner}/Contents/Resources/MutableDataFolder" named)
if(NOT named STREQUAL DATA_DIR)
    message(FATAL_ERROR "the installed bundle names '${named}' for its data, not ${DATA_DIR}")
endif()
set(stage "${scratch}/package-stage")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "staged install for /usr failed (${rc}): ${err}")
endif()
file(GLOB top RELATIVE "${stage}" "${stage}/*")
if(NOT top STREQUAL "usr" OR DATA_DIR MATCHES "^/usr/")
    message(FATAL_ERROR "a package would ship outside /usr (${top}) or keep its data below /usr (${DATA_DIR})")
endif()
file(GLOB_RECURSE rewritten RELATIVE "${stage}" "${stage}/*/DataBase.db-*" "${stage}/*/DataBase.db.*")
if(rewritten)
    message(FATAL_ERROR "a staged install ships what the program writes: ${rewritten}")
endif()
foreach(expected
        "usr/bin/${LAUNCHER}"
        "usr/share/man/man1/${LAUNCHER}.1"
        "usr/share/metainfo/example.ostrivan.nullwell.metainfo.xml"
        "usr/share/applications/${LAUNCHER}.desktop"
        "usr/share/polkit-1/actions/example.ostrivan.nullwell.policy"
        "usr/share/icons/hicolor/scalable/apps/${LAUNCHER}.svg"
        "usr/lib/ostrivan-nullwell/${PRODUCT}.app/Contents/MacOS/${PRODUCT}.app/Contents/Resources/MutableDataFolder")
    if(NOT IS_SYMLINK "${stage}/${expected}" AND NOT EXISTS "${stage}/${expected}")
        message(FATAL_ERROR "a staged install for /usr lacks ${expected}")
    endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
