/*
 * Static storage zeroes the one shared instance before main runs.
 */
#include "gtk/edition_state.h"

EditionState edition;
