// packbuilder <assets dir> <pack dir>: builds the placeholder asset pack (see PackBuilder.h).
#include "PackBuilder.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: packbuilder <assets dir> <pack dir>\n";
        return 2;
    }
    int failures = packbuilder::PackBuilder(argv[1], argv[2]).run();
    if (failures > 0) std::cerr << "packbuilder: " << failures << " source(s) failed\n";
    return failures > 0 ? 1 : 0;
}
