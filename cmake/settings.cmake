# The store the build is made for and the network settings (each of the last three overridable
# at run time by the environment variable of the same name), for the desktop's build and the
# page's alike: the defaults are written here only.
set(ROMP_STORE "ANDROID" CACHE STRING "Store the build is made for: ANDROID, AMAZON or VTECH")
set_property(CACHE ROMP_STORE PROPERTY STRINGS ANDROID AMAZON VTECH)
if(NOT ROMP_STORE MATCHES "^(ANDROID|AMAZON|VTECH)$")
  message(FATAL_ERROR "ROMP_STORE must be ANDROID, AMAZON or VTECH, not ${ROMP_STORE}")
endif()
set(ROMP_SITE_HOST "https://www.studio-mirou.example" CACHE STRING "The maker's web site (scheme and host)")
# A build tree configured when the plain-HTTP address was the default moves to the HTTPS one.
if(ROMP_SITE_HOST STREQUAL "http://www.studio-mirou.example")
  set(ROMP_SITE_HOST "https://www.studio-mirou.example" CACHE STRING "The maker's web site (scheme and host)" FORCE)
endif()
set(ROMP_PROBE_URL "http://google.com/" CACHE STRING "Plain-HTTP page that answers with a redirect when online")
set(ROMP_CATALOGUE_TOKEN "4b1e9c07f3a2d8e65c0b7a9f12e4d3c8" CACHE STRING
    "Path token of the catalogue service on the devices with the in-app web view")

# Hands the settings to the two files that read them, in the folder APP_DIR.
function(romp_settings_definitions app_dir)
  set_source_files_properties(${app_dir}/RefsANDROID.cpp PROPERTIES COMPILE_DEFINITIONS ROMP_STORE_${ROMP_STORE})
  set_source_files_properties(${app_dir}/WebSettings.cpp PROPERTIES COMPILE_DEFINITIONS
    "ROMP_SITE_HOST=\"${ROMP_SITE_HOST}\";ROMP_PROBE_URL=\"${ROMP_PROBE_URL}\";ROMP_CATALOGUE_TOKEN=\"${ROMP_CATALOGUE_TOKEN}\"")
endfunction()
