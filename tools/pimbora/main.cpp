#include <cstdio>

int main() {
    std::puts("pimbora: the game is not built yet; nothing to run");
    return 0;
}
