/*
 * Turns an MPEG audio channel mode into its channel count.
 */
#include "TavMP3.h"

int MP3ChannelModeToNumCh(int Mode)
{
    switch (Mode) {
    case 1:
    case 2:
    case 3:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}
