// Writes what every class of the toy needs of the artwork as one JSON file, the one source
// that the artwork's generator and check and the test fixtures read.
//
//     romp-contract [FILE]          write FILE (standard output without one)
//     romp-contract --check FILE    exit 1, naming FILE, when it differs from the classes
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/registry.h"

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
