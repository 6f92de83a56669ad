# Installation and the two Debian packages (make package):
#   vovuzozo  the client, its web engine plugin, skin, desktop entry, icons, AppStream metainfo and
#             manual page;
#   freightd  freightd and freightctl, the systemd unit, its system user, defaults and manual pages.
# Only full builds package: the client needs Qt.
include(GNUInstallDirs)

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${PROJECT_BINARY_DIR}/packaging)

# The product's name as the desktop shows it is the one the program itself uses.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/startup/startup.h _product_line ENCODING UTF-8 REGEX "kProductName\\[\\] = \"")
string(REGEX MATCH "\"([^\"]+)\"" _product_match "${_product_line}")
set(VOVUZOZO_PRODUCT_NAME ${CMAKE_MATCH_1})
if(NOT VOVUZOZO_PRODUCT_NAME)
  message(FATAL_ERROR "no kProductName in src/startup/startup.h")
endif()

configure_file(${_packaging}/vovuzozo.desktop.in ${_generated}/vovuzozo.desktop @ONLY)
configure_file(${_packaging}/vovuzozo.metainfo.xml.in ${_generated}/vovuzozo.metainfo.xml @ONLY)

# Manual pages and changelogs, compressed the way Debian keeps them (gzip -9n: no name, no time).
set(_compressed)
function(vovuzozo_gzip input output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${input} > ${output} DEPENDS ${input} VERBATIM)
  set(_compressed ${_compressed} ${output} PARENT_SCOPE)
endfunction()
foreach(page vovuzozo.1 freightd.8 freightctl.1)
  configure_file(${_packaging}/man/${page}.in ${_generated}/man/${page} @ONLY)
  vovuzozo_gzip(${_generated}/man/${page} ${_generated}/man/${page}.gz)
endforeach()
# Day precision (or SOURCE_DATE_EPOCH): the changelogs stay the same between configure runs of a day.
string(TIMESTAMP _changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
foreach(package vovuzozo freightd)
  file(WRITE ${_generated}/${package}/changelog
       "${package} (${VOVUZOZO_VERSION}) unstable; urgency=medium\n\n"
       "  * Release ${VOVUZOZO_VERSION}.\n\n"
       " -- VOVuzozo developers <developers@vovuzozo.invalid>  ${_changelog_date}\n")
  vovuzozo_gzip(${_generated}/${package}/changelog ${_generated}/${package}/changelog.gz)
endforeach()

# The icon theme's sizes, scaled from the skin's largest icon.
add_custom_command(OUTPUT ${_generated}/icons/256x256/apps/vovuzozo.png
  COMMAND app_icon_sizes ${PROJECT_SOURCE_DIR}/skin/app_icon_256.png ${_generated}/icons vovuzozo
  DEPENDS app_icon_sizes ${PROJECT_SOURCE_DIR}/skin/app_icon_256.png VERBATIM)
add_custom_target(package_files ALL DEPENDS ${_compressed} ${_generated}/icons/256x256/apps/vovuzozo.png)

# --- vovuzozo ---
install(TARGETS vovuzozo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
# The web engine plugin, in the package's library folder, where the client looks for it from its
# own folder (webtabs::WebEnginePluginPlaces); read-only, as a library is.
get_target_property(_web_engine_dir vovuzozo_web_engine VOVUZOZO_INSTALL_DIR)
install(TARGETS vovuzozo_web_engine LIBRARY DESTINATION ${_web_engine_dir} COMPONENT client
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The executable finds its skin at ../share/vovuzozo/skin (ui::Toolkit::InstalledSkinFolder).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/skin/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vovuzozo/skin COMPONENT client
        PATTERN README.md EXCLUDE)
install(FILES ${_generated}/vovuzozo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${_generated}/vovuzozo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
install(DIRECTORY ${_generated}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT client)
install(FILES ${_generated}/man/vovuzozo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client)
install(FILES ${_packaging}/copyright ${_generated}/vovuzozo/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vovuzozo COMPONENT client)

# --- freightd ---
install(TARGETS freightd RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
install(TARGETS freightctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${_packaging}/freightd/freightd.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${_packaging}/freightd/freightd.sysusers DESTINATION lib/sysusers.d RENAME freightd.conf
        COMPONENT server)
install(FILES ${_packaging}/freightd/freightd.default DESTINATION /etc/default RENAME freightd COMPONENT server)
install(FILES ${_generated}/man/freightd.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
install(FILES ${_generated}/man/freightctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES ${_packaging}/copyright ${_generated}/freightd/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/freightd COMPONENT server)

# --- the packages ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vovuzozo)
set(CPACK_PACKAGE_VERSION ${VOVUZOZO_VERSION})
set(CPACK_PACKAGE_VENDOR "VOVuzozo developers")
set(CPACK_PACKAGE_CONTACT "VOVuzozo developers <developers@vovuzozo.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VOVuzozo developers <developers@vovuzozo.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vovuzozo.invalid/")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME vovuzozo)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION net)
# The texts are Chinese: a CJK font is needed besides the libraries the binary links.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# Chinese is typed through an input method: fcitx5 needs its Qt 6 frontend (ibus's ships with Qt).
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "road-freight information client\nHauliers and freight agents log in to the freight-information service, watch\na live list of freight and vehicle notices for a city, search the notices of\nthe whole country and publish notices of their own. Preferences are kept in\nan enciphered local store.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME freightd)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~), libsodium23")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${_packaging}/freightd/conffiles ${_packaging}/freightd/postinst ${_packaging}/freightd/prerm
    ${_packaging}/freightd/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "reference freight-information service\nfreightd serves the freight-information clients: protocol sessions over TCP,\nUDP echo answers, the update and advert HTTP endpoints and a loopback admin\nendpoint driven by freightctl. It runs as a systemd service under its own\nsystem user with its data in /var/lib/freightd.")

include(CPack)
