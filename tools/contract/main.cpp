// Writes what every class of the toy needs of the artwork as one JSON file, the one source
// that the artwork's generator and check and the test fixtures read.
//
//     romp-contract [FILE]          write FILE (standard output without one)
//     romp-contract --check FILE    exit 1, naming FILE, when it differs from the classes
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "app/registry.h"

namespace {

// The file's classes, one a line (as contractsJson writes them): name -> what follows it.
std::map<std::string, std::string> classLines(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" \"", 0) != 0) continue;
        size_t end = line.find("\": ", 2);
        if (end == std::string::npos) continue;
        std::string body = line.substr(end + 3);
        if (!body.empty() && body.back() == ',') body.pop_back();
        out[line.substr(2, end - 2)] = body;
    }
    return out;
}

// A class's entry cut at its keys ("labels", "children", "actions", "minFrames", "fields").
std::map<std::string, std::string> parts(const std::string& body) {
    std::map<std::string, std::string> out;
    const char* keys[] = {"labels", "children", "actions", "minFrames", "fields"};
    for (size_t k = 0; k < std::size(keys); ++k) {
        const std::string at = std::string(k ? ",\"" : "{\"") + keys[k] + "\":";
        size_t from = body.find(at);
        if (from == std::string::npos) continue;
        from += at.size();
        size_t to = k + 1 < std::size(keys) ? body.find(std::string(",\"") + keys[k + 1] + "\":", from) : body.size() - 1;
        out[keys[k]] = body.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return out;
}

// One line per difference of a class between the file and the classes (a moved frame action
// or label among them), naming the class, what it declares and what the file has.
void tellDifferences(const std::string& file, const std::string& found, const std::string& declared) {
    auto has = classLines(found), want = classLines(declared);
    for (auto& [name, body] : want) {
        auto it = has.find(name);
        if (it == has.end()) {
            std::cout << "  " << name << ": missing from " << file << "\n";
            continue;
        }
        auto a = parts(body), b = parts(it->second);
        for (auto& [key, value] : a)
            if (b[key] != value)
                std::cout << "  " << name << ": " << key << " " << value << ", " << file << " has " << b[key] << "\n";
    }
    for (auto& [name, body] : has)
        if (!want.count(name)) std::cout << "  " << name << ": in " << file << " but no class declares it\n";
}

}  // namespace

int main(int argc, char** argv) {
    plat::ClassRegistry registry;
    romp::registerClasses(registry);
    const std::string text = registry.contractsJson();
    std::string a1 = argc > 1 ? argv[1] : "";
    if (a1 == "--check" && argc == 3) {
        std::ifstream in(argv[2]);
        std::stringstream found;
        found << in.rdbuf();
        if (in && found.str() == text) return 0;
        std::cout << argv[2] << " is not what the classes declare: write it again with romp-contract "
                  << argv[2] << ", then regenerate the artwork (python3 tools/art/build.py)\n";
        tellDifferences(argv[2], found.str(), text);
        return 1;
    }
    if (argc > 2 || a1.rfind("-", 0) == 0) {
        std::cerr << "usage: romp-contract [FILE] | romp-contract --check FILE\n";
        return 2;
    }
    if (a1.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(a1);
    out << text;
    return out.good() ? 0 : 1;
}
