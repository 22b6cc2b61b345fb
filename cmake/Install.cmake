# What `cmake --install` puts where: the program and its audio module, its menu entry, its icon at every size the desktop's icon theme
# asks for, its AppStream entry, its manual page, and the copyright and changelog a Debian package carries.
include(GNUInstallDirs)

install(TARGETS Tembrolo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The audio module, where the program looks for it from its own folder (mci/CMakeLists.txt).
install(TARGETS tembrolo_audio LIBRARY DESTINATION ${TEMBROLO_AUDIO_MODULE_FOLDER}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.example.tembrolo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/org.example.tembrolo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons are MAINICON scaled at build time, nearest-neighbour as the window's own icon is: one drawing.
# The sizes of the hicolor theme that menus, docks and software centres look up.
set(TEMBROLO_ICON_SIDES 16 32 48 64 128 256)
add_executable(scale_pixel_art ${PROJECT_SOURCE_DIR}/packaging/scale_pixel_art.cpp)
target_link_libraries(scale_pixel_art PRIVATE vcl_pixel_art)
set(icon_art ${PROJECT_SOURCE_DIR}/resources/MAINICON.xpm)
set(icon_theme ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(side IN LISTS TEMBROLO_ICON_SIDES)
    set(icon ${icon_theme}/${side}x${side}/apps/tembrolo.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_theme}/${side}x${side}/apps
        COMMAND scale_pixel_art ${icon_art} ${side} ${icon}
        DEPENDS scale_pixel_art ${icon_art}
        COMMENT "Scaling MAINICON to ${side} x ${side}"
        VERBATIM)
    list(APPEND icon_files ${icon})
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Debian wants the manual page and the changelog compressed, without a time stamp in the gzip header.
set(manual_page ${CMAKE_BINARY_DIR}/doc/Tembrolo.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${manual_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/doc/Tembrolo.1 > ${manual_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/Tembrolo.1)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_docs ALL DEPENDS ${manual_page} ${changelog})
# Named after the binary, whose capital the window title is formed from.
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package is named in lower case, and so is its documentation folder.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tembrolo)
