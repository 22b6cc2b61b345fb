# The Debian package, built by `cpack` in the build folder from what cmake/Install.cmake installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tembrolo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tembrolo developer <dev@tembrolo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small audio player for MP3 and WAV files")
set(CPACK_PACKAGE_DESCRIPTION
    "Tembrolo plays one MP3 or WAV file at a time: open it from the menu and it
starts at once, driven by a bar of nine media buttons. Its interface is in
Russian. It keeps no settings and writes no files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tembrolo.example.org/)
# The libraries come from the binary (dpkg-shlibdeps; Qt's private font database interface ties the package to
# the exact Qt build, qt6-base-abi); the fonts that stand in for the layout's faces do not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-andika, fonts-dejavu-core")
# Qt's own buttons and dialogs in Russian; the desktop's own open-file dialog where a platform theme asks for it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
include(CPack)
