#include "puzzle/game_host.h"

#include <cstdio>
#include <cstdlib>

static GameHost* currentHost = nullptr;

void UseGameHost(GameHost* host)
{
    currentHost = host;
}

GameHost& Host()
{
    // A call before the program has set its host would otherwise act on nothing, or on a null object.
    if (currentHost == nullptr) {
        std::fputs("game logic called before UseGameHost set its host\n", stderr);
        std::abort();
    }
    return *currentHost;
}
