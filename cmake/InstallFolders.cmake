# Included at the start of an install. CMake lists the files an install puts in place, never the
# folders it makes for them, so an uninstall by that list would leave empty folders behind. Each
# install step that writes outside the program's own folder first notes the folder it writes to;
# the folders on the way there that do not exist yet are the ones the install makes. The end of the
# install (InstallManifest.cmake) lists those that now exist, deepest first, for the uninstall.
function(nullwell_note_folder folder)
    set(path "${folder}")
    while(NOT path STREQUAL "/" AND NOT path STREQUAL "" AND NOT EXISTS "$ENV{DESTDIR}${path}")
        set_property(GLOBAL APPEND PROPERTY NULLWELL_MADE_FOLDERS "$ENV{DESTDIR}${path}")
        get_filename_component(path "${path}" DIRECTORY)
    endwhile()
endfunction()
