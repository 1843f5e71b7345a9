# The Debian package: what `cmake --install` puts in place under /usr, built by
# scripts/package with CPack. Its dependencies come from the shared libraries the program and
# the recorder link (dpkg-shlibdeps), and the font the window's text needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintarra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quintarra developers <quintarra@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "software 3D renderer that spins a model in fourteen techniques")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quintarra loads a 3D model (3DS, OBJ, STL, PLY, glTF, COLLADA, FBX or OFF), spins it and
draws it with fourteen techniques, from points and flat shading to bump and texture mapping,
into a 1200 x 675 frame buffer with integer fixed-point rasterisers. A lathe turns a Bezier
profile edited with the mouse into a surface of revolution. File managers show previews of
model files through its thumbnailer; --record writes clips of the turning model.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The package's MIME types take effect through shared-mime-info's trigger.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info")
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR into the staging folder, so that the entries name /usr/bin/quintarra
# and the install leaves the system's MIME database to the package manager.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
