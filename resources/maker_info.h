#pragma once
// Who makes the game, as the About box and the web site command show it. Held here once.

#define MAKER_DEVELOPER_NAME "Tarvel Games Team"
// The year of the copyright, as LICENSE.txt states it; the program file's properties show it.
#define MAKER_COPYRIGHT_YEAR "2026"
#define MAKER_EMAIL "team@tarvel.example"
#define MAKER_WEB_HOST "www.tarvel.example"
#define MAKER_WEB_ADDRESS "https://" MAKER_WEB_HOST "/"
