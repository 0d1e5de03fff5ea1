/*
 * Holds the one shared icon table, built on first use.
 */
#include "game/elements/KTOverheadIcons.h"

KTOverheadIcons& KTOverheadIcons::Get()
{
    static KTOverheadIcons table;
    return table;
}
