# Included at the very end of an install. CMake would write its list of the installed files into
# the build folder, which an install run as root must leave alone; the list goes into the installed
# tree instead, beside the bundle, where the uninstall script reads it. Beside it goes the list of
# the folders this install made (InstallFolders.cmake), deepest first, which the uninstall removes
# once they are empty.
set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${NULLWELL_INSTALL_DIR}")
set(manifest "${installed}/install_manifest.txt")
set(foldersList "${installed}/install_folders.txt")

get_property(noted GLOBAL PROPERTY NULLWELL_MADE_FOLDERS)
# An install over an earlier one finds its folders there already; they are still the installation's.
if(EXISTS "${foldersList}")
    file(STRINGS "${foldersList}" earlier)
    list(APPEND noted ${earlier})
endif()
set(made)
foreach(folder IN LISTS noted)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
        list(APPEND made "${folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES made)
# A folder sorts after every folder it holds.
list(SORT made ORDER DESCENDING)
list(JOIN made "\n" foldersContent)
file(WRITE "${foldersList}" "${foldersContent}\n")

list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${foldersList}" "${manifest}")
list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" manifestContent)
file(WRITE "${manifest}" "${manifestContent}\n")
message(STATUS "Installed files are listed in ${manifest}")
