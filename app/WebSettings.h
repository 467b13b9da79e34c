// The network settings: the maker's web site, the connectivity probe's page and the catalogue
// service's path token. Each is fixed at build time (ROMP_SITE_HOST, ROMP_PROBE_URL,
// ROMP_CATALOGUE_TOKEN) and can be overridden at run time by the
// environment variable of the same name, which is how tests point them at a loopback server.
// The two addresses are taken only when they are http: or https: addresses: a value of another
// kind is passed over (the environment's for the build's; the build's for none, which leaves the
// banner unloaded and the catalogue unopened).
#pragma once
#include <string>

namespace romp {

// The site's scheme and host without a trailing slash, such as "https://www.example.com"; empty
// when no web address is set.
std::string siteHost();
// The plain-HTTP address of a page that answers with a redirect when the network is up; empty
// when no web address is set.
std::string probeAddress();
// The path token the catalogue service of the devices with the in-app web view expects.
std::string catalogueToken();

}  // namespace romp
