#pragma once
// Who makes the game, as the About box and the web site command show it. Held here once.

#define MAKER_DEVELOPER_NAME "Tarvel Games Team"
#define MAKER_EMAIL "team@tarvel.example"
#define MAKER_WEB_HOST "www.tarvel.example"
#define MAKER_WEB_ADDRESS "https://" MAKER_WEB_HOST "/"
