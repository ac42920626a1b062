# Build-time settings naming the game's endpoints. Every consumer (the C++ code,
# the start page and the injected script) is configured from these variables.
set(GAME_URL "https://play.corvadel.com/" CACHE STRING "The game's home URL")
set(SITE_DOMAIN "corvadel.com" CACHE STRING "The maker's site domain")
set(HOSTING_DOMAIN "corvadel-cdn.net" CACHE STRING "The game's alternate hosting domain")
set(PAYMENT_DOMAIN "stripe.com" CACHE STRING "Domain of the payment provider's hosted pages")
# Set by whoever packages the program, so that pages can ask.
set(PACKAGE_TYPE "" CACHE STRING "How the program is packaged (\"deb\"); empty when unknown")

foreach(setting SITE_DOMAIN HOSTING_DOMAIN PAYMENT_DOMAIN)
  if("${${setting}}" STREQUAL "")
    message(FATAL_ERROR "${setting} must not be empty")
  endif()
  if(NOT "${${setting}}" MATCHES "^[a-z0-9.-]+$")
    message(FATAL_ERROR "${setting} must be a lower-case domain name, got \"${${setting}}\"")
  endif()
endforeach()

string(REGEX MATCH "^https://([a-z0-9.-]+)/$" game_url_match "${GAME_URL}")
if(NOT game_url_match)
  message(FATAL_ERROR
    "GAME_URL must be an https URL of a lower-case host name followed by \"/\", got \"${GAME_URL}\"")
endif()
set(game_host "${CMAKE_MATCH_1}")
string(LENGTH "${game_host}" game_host_length)
string(LENGTH ".${SITE_DOMAIN}" site_suffix_length)
math(EXPR site_suffix_start "${game_host_length} - ${site_suffix_length}")
set(game_host_suffix "")
if(site_suffix_start GREATER 0)
  string(SUBSTRING "${game_host}" ${site_suffix_start} -1 game_host_suffix)
endif()
if(NOT game_host_suffix STREQUAL ".${SITE_DOMAIN}")
  message(FATAL_ERROR
    "GAME_URL's host \"${game_host}\" must be a subdomain of SITE_DOMAIN \"${SITE_DOMAIN}\"")
endif()

# Where the Debian package's updates come from: an apt repository that `make repository`
# makes, signed with the key whose public half is UPDATE_KEY (as `gpg --export` writes
# it). Empty: the package adds no apt source, and updates only by hand.
set(UPDATE_URL "" CACHE STRING "The apt repository the Debian package updates from; empty for none")
set(UPDATE_KEY "" CACHE FILEPATH "The repository's public signing key (binary OpenPGP), when UPDATE_URL is set")

if(NOT UPDATE_URL STREQUAL "")
  if(NOT UPDATE_URL MATCHES "^https?://[^ \t\"'\\\\$`]+/$")
    message(FATAL_ERROR "UPDATE_URL must be an http(s) URL ending in \"/\", got \"${UPDATE_URL}\"")
  endif()
  if(NOT IS_ABSOLUTE "${UPDATE_KEY}" OR NOT EXISTS "${UPDATE_KEY}")
    message(FATAL_ERROR "UPDATE_URL is set: UPDATE_KEY must name the file of its public key, got \"${UPDATE_KEY}\"")
  endif()
endif()
