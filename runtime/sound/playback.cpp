#include "runtime/sound/playback.h"

// FIXME: playback arrives with sound decoding.
void audio_open() {}
void audio_close() {}
void sound_update() {}
