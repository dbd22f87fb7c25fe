// Channel count of an MPEG audio channel mode.
#pragma once

// Modes 1, 2 and 3 give 2, mode 4 gives 1, anything else 0.
int MP3ChannelModeToNumCh(int Mode);
