# Desktop integration (menu entry, icons in the hicolor theme, the window's icon) and the Debian package.
# Included at the end of the root CMakeLists.txt, after every installed target is defined.

set(RANQOR_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(RANQOR_ICON_SIZES 16 24 32 48 64 128 256)

install(FILES ${RANQOR_PACKAGING_DIR}/ranqor.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RANQOR_PACKAGING_DIR}/ranqor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS RANQOR_ICON_SIZES)
  install(FILES ${RANQOR_PACKAGING_DIR}/icons/${size}x${size}/ranqor.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# AppStream metadata for software centres, the manual pages, and the package's copyright and
# changelog, configured with the version. Manual pages and the changelog are compressed as Debian
# keeps them: gzip at its best compression, without a time stamp.
set(RANQOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${RANQOR_PACKAGING_DIR}/org.example.ranqor.metainfo.xml
  ${RANQOR_GENERATED_DIR}/org.example.ranqor.metainfo.xml @ONLY)
install(FILES ${RANQOR_GENERATED_DIR}/org.example.ranqor.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(RANQOR_COMPRESSED)
function(ranqor_compressed template name)
  configure_file(${template} ${RANQOR_GENERATED_DIR}/${name} @ONLY)
  add_custom_command(OUTPUT ${RANQOR_GENERATED_DIR}/${name}.gz
    COMMAND gzip -9nkf ${name}
    COMMAND ${CMAKE_COMMAND} -E touch ${name}.gz
    DEPENDS ${RANQOR_GENERATED_DIR}/${name}
    WORKING_DIRECTORY ${RANQOR_GENERATED_DIR}
    VERBATIM)
  set(RANQOR_COMPRESSED ${RANQOR_COMPRESSED} ${RANQOR_GENERATED_DIR}/${name}.gz PARENT_SCOPE)
endfunction()
ranqor_compressed(${RANQOR_PACKAGING_DIR}/man/ranqor.1.in ranqor.1)
ranqor_compressed(${RANQOR_PACKAGING_DIR}/man/ranqor-render.1.in ranqor-render.1)
ranqor_compressed(${RANQOR_PACKAGING_DIR}/debian/changelog.in changelog)
add_custom_target(ranqor_documents ALL DEPENDS ${RANQOR_COMPRESSED})
install(FILES ${RANQOR_GENERATED_DIR}/ranqor.1.gz ${RANQOR_GENERATED_DIR}/ranqor-render.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RANQOR_PACKAGING_DIR}/debian/copyright ${RANQOR_GENERATED_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ranqor)

# The window's icon is the installed PNG sizes, compiled in as ":/ranqor/<size>.png". ranqor_gui is
# a static library, so the program must call Q_INIT_RESOURCE(ranqor) for the linker to keep it.
set_property(TARGET ranqor_gui PROPERTY AUTORCC ON)
target_sources(ranqor_gui PRIVATE ${RANQOR_PACKAGING_DIR}/ranqor.qrc)

if(RANQOR_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME DesktopEntry.Validates
      COMMAND ${DESKTOP_FILE_VALIDATE} ${RANQOR_PACKAGING_DIR}/ranqor.desktop)
    # It exits 0 on warnings and hints; those are faults in our own entry too.
    set_tests_properties(DesktopEntry.Validates PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:|hint:")
  endif()

  # Without the network: the home page and screenshot addresses are checked where they are served.
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME AppStreamMetadata.Validates
      COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${RANQOR_GENERATED_DIR}/org.example.ranqor.metainfo.xml)
    set_tests_properties(AppStreamMetadata.Validates PROPERTIES FAIL_REGULAR_EXPRESSION "[EWIP]: [a-z]")
  endif()

  # The manual pages format without a warning from the formatter (which is what lintian runs).
  find_program(MAN_PROGRAM man)
  if(MAN_PROGRAM)
    foreach(page ranqor ranqor-render)
      add_test(NAME ManualPage.${page}.FormatsWithoutWarnings
        COMMAND sh -c "\"$0\" --warnings -E UTF-8 -l -Tutf8 -Z \"$1\" >/dev/null"
          ${MAN_PROGRAM} ${RANQOR_GENERATED_DIR}/${page}.1)
      set_tests_properties(ManualPage.${page}.FormatsWithoutWarnings PROPERTIES
        FAIL_REGULAR_EXPRESSION "." ENVIRONMENT "LC_ALL=C.UTF-8;MANROFFSEQ=;MANWIDTH=80")
    endforeach()
  endif()

  add_executable(test_packaging_icons ${RANQOR_PACKAGING_DIR}/IconCheck.cpp)
  target_link_libraries(test_packaging_icons PRIVATE ranqor_gui)
  add_test(NAME ApplicationIcon.RendersAndHasItsSizes
    COMMAND test_packaging_icons ${RANQOR_PACKAGING_DIR})
  set_tests_properties(ApplicationIcon.RendersAndHasItsSizes PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# Debian package: cpack -G DEB in the build folder (scripts/package). Library dependencies are
# computed by dpkg-shlibdeps; the rest are what the program loads at run time without linking it:
# the fixed-pitch and sans fonts, the icon theme for file and folder icons, the X11/Wayland
# platform plugins and the SVG plugin that draws the window's icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ranqor)
set(CPACK_PACKAGE_VENDOR "Ranqor developers")
set(CPACK_PACKAGE_CONTACT "Ranqor developers <ranqor@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://ranqor.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop viewer for race result files")
# Wrapped by hand: dpkg shows the lines as they are; CPack indents them and marks the blank one.
set(CPACK_PACKAGE_DESCRIPTION [=[
Ranqor shows race result files (comma-separated *.csv) as aligned,
coloured, fixed-pitch lines: place, race time, and the competitor's name
in the colours and styles its markup asks for. Browse drives and folders
on the left, pick a file, read it on the right.

ranqor-render renders a results file without a display, as ANSI, HTML
or JSON.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A stripped install (the package's) also drops the compiler's identification, as Debian's own
# packaging does; it is no use in an installed program.
install(CODE "set(RANQOR_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE [=[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ranqor ranqor-render)
      set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}")
      if(EXISTS "${installed}")
        execute_process(COMMAND "${RANQOR_OBJCOPY}" --remove-section=.comment "${installed}" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-liberation, fonts-dejavu-core, adwaita-icon-theme, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
