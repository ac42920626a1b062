# Run by CPack when it packs (CPACK_PROJECT_CONFIG_FILE): with CPACK_UPDATE_URL set, the
# package carries the repository's public key in /usr/share/keyrings and maintainer
# scripts that add, and take away again, the apt source naming it (debian/postinst.in,
# debian/postrm.in). Lintian refuses a package that ships the source under /etc/apt itself.
if(NOT CPACK_UPDATE_URL)
  return()
endif()
if(NOT EXISTS "${CPACK_UPDATE_KEY}")
  message(FATAL_ERROR "CPACK_UPDATE_KEY: no public key at \"${CPACK_UPDATE_KEY}\"")
endif()

set(UPDATE_KEYRING /usr/share/keyrings/${CPACK_PACKAGE_NAME}-archive-keyring.gpg)
set(staged ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/update-source)
file(REMOVE_RECURSE ${staged})
configure_file(${CPACK_UPDATE_KEY} ${staged}/files${UPDATE_KEYRING} COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(script postinst postrm)
  configure_file(${CPACK_UPDATE_TEMPLATES}/${script}.in ${staged}/${script} @ONLY)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${staged}/postinst ${staged}/postrm)
set(CPACK_INSTALLED_DIRECTORIES ${staged}/files .)
