// Sound playback through the default audio device.
#pragma once

void audio_open();
void audio_close();
void sound_update();
