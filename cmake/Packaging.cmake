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
# The package's version is the project's with a Debian revision, so the package is not native and
# its changelog is changelog.Debian.
set(RANQOR_DEBIAN_REVISION 1)
ranqor_compressed(${RANQOR_PACKAGING_DIR}/debian/changelog.in changelog.Debian)
add_custom_target(ranqor_documents ALL DEPENDS ${RANQOR_COMPRESSED})
install(FILES ${RANQOR_GENERATED_DIR}/ranqor.1.gz ${RANQOR_GENERATED_DIR}/ranqor-render.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RANQOR_PACKAGING_DIR}/debian/copyright ${RANQOR_GENERATED_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ranqor)
install(FILES ${RANQOR_PACKAGING_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ranqor)

# The window's icon is the installed PNG sizes, compiled in as ":/ranqor/<size>.png". ranqor_window is
# a static library, so the program must call Q_INIT_RESOURCE(ranqor) for the linker to keep it.
# The first resource format holds no file times: later ones would put each PNG's time of checkout
# into the program, and two checkouts of one commit would build different binaries.
set_property(TARGET ranqor_window PROPERTY AUTORCC ON)
set_property(TARGET ranqor_window PROPERTY AUTORCC_OPTIONS --format-version 1)
target_sources(ranqor_window PRIVATE ${RANQOR_PACKAGING_DIR}/ranqor.qrc)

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

  # Packing is reproducible: two packs of one build, at different times and without
  # SOURCE_DATE_EPOCH in the environment, are the same bytes. (A second build from scratch is
  # compared by scripts/package --rebuild, too slow for the suite.)
  # (Not in a sanitizer build, which is never packed.)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS AND NOT RANQOR_SANITIZE)
    add_test(NAME Package.PackingTwiceGivesTheSameBytes
      COMMAND sh -c [=[
        set -e
        unset SOURCE_DATE_EPOCH
        dir=$(mktemp -d)
        trap 'rm -rf "$dir"' EXIT
        for n in 1 2; do
          "$0" -G DEB --config "$1/CPackConfig.cmake" -B "$dir/$n" >/dev/null
          sleep 1
        done
        cmp "$dir"/1/*.deb "$dir"/2/*.deb
      ]=] ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
  endif()

  add_executable(test_packaging_icons ${RANQOR_PACKAGING_DIR}/IconCheck.cpp)
  target_link_libraries(test_packaging_icons PRIVATE ranqor_window)
  add_test(NAME ApplicationIcon.RendersAndHasItsSizes
    COMMAND test_packaging_icons ${RANQOR_PACKAGING_DIR})
  set_tests_properties(ApplicationIcon.RendersAndHasItsSizes PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# Debian package: cpack -G DEB in the build folder (scripts/package). Library dependencies are
# computed by dpkg-shlibdeps. Of what the program loads at run time without linking it, only what the
# window cannot start or be read without is a hard dependency: the X11 platform plugin, and a font
# with Latin and Cyrillic letters. The rest makes it better where it is there: the native Wayland
# plugin (without it the window goes through XWayland), the metric-compatible fixed-pitch font the
# view asks for, fonts for CJK scripts and emoji and for the world's other scripts (Arabic, Hebrew,
# Devanagari, Thai, ...: fonts-noto-core), the icon theme for file and folder icons and the
# SVG plugin for the theme's SVG icons.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ranqor)
set(CPACK_PACKAGE_VENDOR "Brevanta")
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
# Folders made while installing into the package take their mode from the umask otherwise.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A stripped install (the package's) also drops the compiler's identification, as Debian's own
# packaging does; it is no use in an installed program.
install(CODE "set(RANQOR_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE "set(RANQOR_STRIPPED bin/ranqor bin/ranqor-render ${RANQOR_MODULE_DIR}/ranqor-chart.so)")
install(CODE [=[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program IN LISTS RANQOR_STRIPPED)
      set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}")
      if(EXISTS "${installed}")
        execute_process(COMMAND "${RANQOR_OBJCOPY}" --remove-section=.comment "${installed}" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${RANQOR_DEBIAN_REVISION})
# A viewer that formats text files for reading, filed where Debian files its document viewers.
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The season charts (the module in lib/ranqor) draw with Qt Charts and save through Qt SVG; shlibdeps
# finds both libraries too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6charts6, libqt6svg6, fonts-dejavu-core | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, fonts-liberation, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji, adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_RANQOR_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackagingTime.cmake)
include(CPack)
