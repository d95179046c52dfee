# What `cmake --install` lays out under a prefix: the Debian package installs it under /usr
# (scripts/package.sh), the self-contained folder "Tessaro" under its own root (scripts/portable.sh).
# The programs install themselves (their targets' install rules); this file adds the desktop
# integration, the resources folder the build laid out, and the cores given at packaging time.

set(linux_resources ${PROJECT_SOURCE_DIR}/resources/linux)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

# The release the packaging scripts name their outputs after.
file(WRITE ${packaging_out}/version "${TESSARO_APP_VERSION}\n")

set(VERSION ${TESSARO_APP_VERSION})
configure_file(${linux_resources}/pro.tessaro.mac.metainfo.xml ${packaging_out}/pro.tessaro.mac.metainfo.xml @ONLY)

install(FILES ${linux_resources}/pro.tessaro.mac.desktop DESTINATION share/applications)
install(FILES ${packaging_out}/pro.tessaro.mac.metainfo.xml DESTINATION share/metainfo)
install(FILES ${linux_resources}/pro.tessaro.mac.svg DESTINATION share/icons/hicolor/scalable/apps)
# The password dialog's texts: one polkit action per purpose of the program the installer runs as root.
install(FILES ${linux_resources}/pro.tessaro.mac.policy DESTINATION share/polkit-1/actions)
install(PROGRAMS ${linux_resources}/tessaro-admin DESTINATION libexec/tessaro)

# Whatever the build placed in its resources folder (the interface's fonts, icons and flags with
# their licences), besides the service, which its own target installs.
install(DIRECTORY ${PROJECT_BINARY_DIR}/share/tessaro/ DESTINATION share/tessaro USE_SOURCE_PERMISSIONS
        PATTERN tessaro-svc EXCLUDE)

# The cores, tgws and the routing databases come from $TESSARO_CORES_DIR when the install runs
# (packaging time), each only where present; licence files found beside them travel along.
install(CODE [[
set(cores "$ENV{TESSARO_CORES_DIR}")
if(cores)
    if(NOT IS_DIRECTORY "${cores}")
        message(FATAL_ERROR "TESSARO_CORES_DIR is not a folder: ${cores}")
    endif()
    set(share "${CMAKE_INSTALL_PREFIX}/share/tessaro")
    foreach(program xray sing-box tgws)
        if(EXISTS "${cores}/${program}")
            file(INSTALL "${cores}/${program}" DESTINATION "${share}/bin" FILE_PERMISSIONS
                 OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    foreach(database geoip.dat geosite.dat)
        if(EXISTS "${cores}/${database}")
            file(INSTALL "${cores}/${database}" DESTINATION "${share}/geo")
        endif()
    endforeach()
    file(GLOB licences "${cores}/*LICENSE*" "${cores}/*COPYING*")
    if(licences)
        file(INSTALL ${licences} DESTINATION "${share}/licenses/cores")
    endif()
endif()
]])

# Where the self-contained folder's update archive will be downloaded from: the website's "/app/".
file(WRITE ${packaging_out}/update-base-url "${TESSARO_WEB_ORIGIN}/app\n")
