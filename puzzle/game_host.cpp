#include "game_host.h"

static GameHost* currentHost = nullptr;

void UseGameHost(GameHost* host)
{
    currentHost = host;
}

GameHost& Host()
{
    return *currentHost;
}
