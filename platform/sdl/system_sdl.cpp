/*
 * Turns the user's locales into language tags and opens pages in the system browser. Both language
 * queries fetch a fresh list from SDL and pass it to a function that depends on nothing but that
 * list. Entries without a language are passed over, and the results have the language in lower
 * case and the country in upper case.
 */
#include "system_sdl.h"

#include <cctype>

#include <SDL.h>

namespace plat {

namespace {
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string tag(const Locale& l) {
    std::string s = lower(l.first);
    if (!l.second.empty()) s += "-" + upper(l.second);
    return s;
}
}  // namespace

std::string languageOf(const std::vector<Locale>& locales) {
    for (const Locale& l : locales) {
        if (l.first.empty()) continue;
        std::string lang = lower(l.first);
        // {"ZH", "cn"} gives "zh-CN", while {"pt", "BR"} gives just "pt".
        return lang == "zh" ? tag(l) : lang;
    }
    return "en";
}

std::vector<std::string> preferredOf(const std::vector<Locale>& locales) {
    std::vector<std::string> out;
    for (const Locale& l : locales)
        if (!l.first.empty()) out.push_back(tag(l));
    if (out.empty()) out.push_back("en-US");
    return out;
}

std::vector<Locale> SdlSystem::locales() {
    std::vector<Locale> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    // The array ends at an entry with a null language; a null country becomes an empty string,
    // which tag() leaves out.
    for (SDL_Locale* l = list; l->language; ++l) out.emplace_back(l->language, l->country ? l->country : "");
    SDL_free(list);
    return out;
}

std::string SdlSystem::language() const { return languageOf(locales()); }

std::vector<std::string> SdlSystem::preferredLanguages() const { return preferredOf(locales()); }

void SdlSystem::openURL(const std::string& url) { SDL_OpenURL(url.c_str()); }

void BrowserWebView::load(const std::string& url) {
    // A view that is not shown shows nothing, as an in-app view would not.
    if (attached_) SDL_OpenURL(url.c_str());
}

}  // namespace plat
